// libpcap reading a capture and doing nothing else (each packet's last byte
// touched): the floor `--rate` is measured against, as a process of its own
// so that its time and peak memory sit beside the command line's.
#include <pcap/pcap.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pcap-read-alone CAPTURE\n");
    return 2;
  }
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_t* pcap =
      pcap_open_offline_with_tstamp_precision(argv[1], PCAP_TSTAMP_PRECISION_NANO, error);
  if (pcap == nullptr) {
    std::fprintf(stderr, "pcap-read-alone: %s\n", error);
    return 1;
  }
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  std::int64_t packets = 0;
  std::uint64_t touched = 0;
  int status = 0;
  while ((status = pcap_next_ex(pcap, &header, &data)) == 1) {
    ++packets;
    if (header->caplen > 0) touched += data[header->caplen - 1];
  }
  const bool failed = status == PCAP_ERROR;
  if (failed) std::fprintf(stderr, "pcap-read-alone: %s\n", pcap_geterr(pcap));
  pcap_close(pcap);
  std::printf("%lld packets (%llu)\n", static_cast<long long>(packets),
              static_cast<unsigned long long>(touched));
  return failed ? 1 : 0;
}
