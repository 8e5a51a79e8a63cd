// wqsim: loopback stand-ins of the operator's web service, the quote server, the
// cloud object store and the public time service. Prints one JSON line with the
// four ports once all of them listen, and runs until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "ObjectStore.h"
#include "QuoteServer.h"
#include "SimOptions.h"
#include "SimWorld.h"
#include "TimeService.h"
#include "WebService.h"

using namespace wqsim;

int main(int argc, char** argv) {
    SimOptions options;
    std::string error;
    if (!SimOptionParser::Parse(argc, argv, &options, &error)) {
        std::fprintf(stderr, "wqsim: %s\n%s", error.c_str(), SimOptionParser::Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", SimOptionParser::Usage().c_str());
        return 0;
    }

    // Every thread inherits the blocked signals; only main() takes them, with sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    SimWorld world(options);
    QuoteServer quotes(world);
    WebService web(world, [&quotes] { return quotes.State(); });
    ObjectStore store(world);
    TimeService time(world);

    auto port = [&](int fixed) { return options.freePorts ? 0 : fixed; };
    world.webPort = web.Bind(port(options.webPort));
    world.quotePort = quotes.Bind(port(options.quotePort));
    world.storePort = store.Bind(port(options.storePort));
    world.timePort = time.Bind(port(options.timePort));
    if (world.webPort < 0 || world.quotePort < 0 || world.storePort < 0 || world.timePort < 0) {
        std::fprintf(stderr, "wqsim: cannot listen on the ports (web %d, quote %d, store %d, time %d); try --free-ports\n",
                     options.webPort, options.quotePort, options.storePort, options.timePort);
        return 1;
    }
    web.Start();
    quotes.Start();
    store.Start();
    time.Start();

    std::printf("{\"web\":%d,\"quote\":%d,\"store\":%d,\"time\":%d}\n", world.webPort.load(), world.quotePort.load(),
                world.storePort.load(), world.timePort.load());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    quotes.Stop();
    web.Stop();
    store.Stop();
    time.Stop();
    return 0;
}
