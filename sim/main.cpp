// krvsim: a simulated KR-2400, KR-3400 or KR-4400 on the network link and
// the virtual SCSI bus, until it is interrupted.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "sim/options.h"
#include "sim/sim.h"

int main(int argc, char** argv) {
  try {
    const krvsim::CommandLine line = krvsim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
      std::fputs(krvsim::kUsage, stdout);
      return 0;
    }
    // Block the stop signals before any thread starts, so that only sigwait takes them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    krvsim::Sim sim(line.setup);
    const krvsim::SimSetup& s = line.setup;
    if (!s.listen.empty()) std::printf("krvsim: %s on %s:%u\n", s.model.c_str(), s.listen.c_str(), sim.Port());
    if (!s.scsiSocket.empty()) {
      std::printf("krvsim: %s as SCSI target %u on %s\n", s.model.c_str(), s.scsiTarget, s.scsiSocket.c_str());
    }
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    sim.Stop();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "krvsim: %s\n%s", e.what(), krvsim::kUsage);
    return 2;
  }
}
