# `cmake --install` and `cpack -G DEB`: the two programs, their manual pages
# and completions, and the desktop files in their FHS places; a Debian
# package whose dependencies are Debian's runtime packages.

# Manual pages and shell completions are generated from the option table
# where the command line is built (cli/CMakeLists.txt); their install rules
# live beside the rules that make them.

set(CPACK_PACKAGE_NAME linkwright)
set(CPACK_PACKAGE_VENDOR "Linkwright")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plan voice over IP calls, packet by packet")
set(CPACK_PACKAGE_DESCRIPTION
    "Linkwright simulates one voice call, packet by packet, across a five-stage path (local LAN, local access link, core IP network, remote access link, remote LAN) and rates what the listener gets: jitter, loss, bursts, R factors and MOS. It runs studies over many calls, compares choices on the same random draws, and rates captured calls from pcap files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Linkwright developers <linkwright@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://linkwright.invalid/")
# The libraries the programs link, as dpkg-shlibdeps finds them (Qt 6,
# libpcap, the C++ runtime)...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...and what Qt loads rather than links: its platform plugins.
if(LINKWRIGHT_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # The window's and the figures' font.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
endif()
include(CPack)
