// The floor for a batch of runs: the same draws a run makes and a log of the
// same size, written the cheapest way, with no simulation and no formatting.
// Compare `linkwright-cli --set hscale=2 --runs 20` with
// `linkwright-log-floor 51375 11 20` (packets, draws per packet, runs).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

long argumentOr(int argc, char** argv, int index, long fallback) {
  return index < argc ? std::strtol(argv[index], nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const long packets = argumentOr(argc, argv, 1, 51375);
  const long drawsPerPacket = argumentOr(argc, argv, 2, 11);
  const long runs = argumentOr(argc, argv, 3, 20);

  // A usual line: sign, 15 significant digits, space, fill to column 28, CR LF.
  std::string line = " 161.034152626991 ";
  line.resize(28, ' ');
  line += "\r\n";
  std::string block;
  block.reserve(static_cast<std::size_t>(packets) * line.size());
  std::mt19937 engine;
  float sum = 0;
  for (long run = 0; run < runs; ++run) {
    block.clear();
    for (long i = 0; i < packets; ++i) {
      for (long d = 0; d < drawsPerPacket; ++d) {
        sum += static_cast<float>(engine() >> 8) * 0x1p-24f;
      }
      block += line;
    }
    const int fd = ::open("logfile.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    const char* data = block.data();
    std::size_t left = block.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written <= 0) return 1;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) return 1;
  }
  std::printf("%g\n", static_cast<double>(sum));
  return 0;
}
