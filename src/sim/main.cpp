// quilor-sim: runs an AVR firmware on libsimavr for Quilor. stdout carries UART0's bytes and
// nothing else, stdin feeds UART0, stderr carries whole lines only (see LogRoute). How the run
// ends is its exit status and the last control line.

#include "gdbport.h"
#include "hostoptions.h"
#include "logroute.h"
#include "uartlink.h"

#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_gdb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
// libsimavr's table of processors; exported, but declared only in a header for its own build.
extern avr_kind_t *avr_kind[];
}

namespace Quilor::Sim {

namespace {

enum ExitStatus
{
    kDone = 0,
    kCannotStart = 2,
    kCrashed = 3,
    kLimit = 4,
    kStopped = 5,
};

std::atomic<bool> g_stopSignal = false;

// The stop signals are taken by a thread of their own, never by the simulation thread: a signal
// that cut libsimavr's select() short would leave its gdb server in a blocking accept().
// Call before any other thread is started, so that every thread has them blocked.
void catchStopSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops] {
        int signal = 0;
        ::sigwait(&stops, &signal);
        g_stopSignal = true;
    }).detach();
}

int listCores()
{
    std::string text;
    for (int i = 0; avr_kind[i]; ++i) {
        for (const char *name : avr_kind[i]->names) {
            if (name && *name)
                text += std::string(name) + "\n";
        }
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}

std::string timeFields(const avr_t *avr)
{
    // In two parts so that nothing overflows: the remainder is below 2^32.
    const unsigned long long ns = avr->cycle / avr->frequency * 1000000000u +
                                  avr->cycle % avr->frequency * 1000000000u / avr->frequency;
    return "cycles=" + std::to_string(static_cast<unsigned long long>(avr->cycle)) +
           " ns=" + std::to_string(ns);
}

std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// The cycle the run stops at: the nearer of the two limits; none is the end of time.
avr_cycle_count_t cycleLimit(const HostOptions &options)
{
    avr_cycle_count_t limit = ~avr_cycle_count_t(0);
    if (options.LimitCycles)
        limit = *options.LimitCycles;
    if (options.LimitMs) {
        const std::uint64_t seconds = *options.LimitMs / 1000;
        if (seconds <= limit / options.Frequency) {
            const avr_cycle_count_t cycles =
                seconds * options.Frequency + *options.LimitMs % 1000 * options.Frequency / 1000;
            limit = std::min(limit, cycles);
        }
    }
    return limit;
}

int run(const HostOptions &options, LogRoute &log)
{
    const auto cannotStart = [&](const std::string &message) {
        log.Finish();
        log.Control("error: " + message);
        return kCannotStart;
    };
    avr_global_logger_set(&LogRoute::Logger);

    avr_t *avr = avr_make_mcu_by_name(options.Mcu.c_str());
    if (!avr)
        return cannotStart("unknown processor \"" + options.Mcu +
                           "\" (quilor-sim --list-cores lists the ones it simulates)");
    if (::access(options.Firmware.c_str(), R_OK) != 0)
        return cannotStart("cannot read " + options.Firmware + ": " + std::strerror(errno));
    // libsimavr keeps pointers into the firmware's tables while the run lasts.
    auto firmware = std::make_unique<elf_firmware_t>();
    std::memset(firmware.get(), 0, sizeof *firmware);
    if (elf_read_firmware(options.Firmware.c_str(), firmware.get()) != 0 ||
        firmware->flashsize == 0)
        return cannotStart("cannot load " + options.Firmware + " (not an AVR ELF image)");
    firmware->frequency = options.Frequency;
    std::snprintf(firmware->mmcu, sizeof firmware->mmcu, "%s", options.Mcu.c_str());

    avr_init(avr);
    avr_load_firmware(avr, firmware.get());
    avr->frequency = options.Frequency;
    if (firmware->flashbase)
        avr->pc = firmware->flashbase;

    std::vector<std::unique_ptr<UartLink>> uarts;
    auto uart0 = std::make_unique<UartLink>();
    if (uart0->Attach(avr, '0')) {
        uart0->SetOutput(log.UartOutput());
        uart0->SetInput(STDIN_FILENO);
        uarts.push_back(std::move(uart0));
    }
    for (const UartSocket &socket : options.UartSockets) {
        auto link = std::make_unique<UartLink>();
        if (!link->Attach(avr, socket.Uart))
            return cannotStart(std::string("the processor has no UART") + socket.Uart);
        std::string error;
        if (!link->Listen(socket.Path, error))
            return cannotStart(error);
        uarts.push_back(std::move(link));
    }

    std::optional<GdbConnectionWatch> gdb;
    if (options.GdbPort) {
        std::string error;
        const int port = StartGdbServer(avr, *options.GdbPort, error);
        if (port < 0)
            return cannotStart(error);
        gdb.emplace(port);
        avr->run = avr_callback_run_gdb;
        avr->sleep = avr_callback_sleep_gdb;
        avr->state = cpu_Stopped; // until gdb continues
        log.Sync();
        // libsimavr's gdb server maps flash and RAM only, so gdb refuses to read the EEPROM
        // unless told where each space ends.
        log.Control("memory flash=" + std::to_string(avr->flashend + 1) +
                    " data=" + std::to_string(avr->ramend + 1) +
                    " eeprom=" + std::to_string(avr->e2end ? avr->e2end + 1 : 0));
        log.Control("gdb-port " + std::to_string(port));
    }

    log.Sync();
    const avr_cycle_count_t limit = cycleLimit(options);
    const char *reason = nullptr;
    int status = kDone;
    unsigned tick = 0;
    // Under gdb every instruction already costs a select(), and the firmware must not run far
    // once gdb has gone.
    const unsigned pollMask = gdb ? 0x3f : 0xfff;
    int state = avr->state;
    for (;;) {
        // The busy path: while the firmware runs there is nothing to look at between polls, and
        // every instruction spent here is spent on each simulated one.
        const int stateBefore = state;
        const unsigned tickBefore = tick;
        do
            state = avr_run(avr);
        while (state == cpu_Running && avr->cycle < limit && (++tick & pollMask) != 0);
        const int previous = tick != tickBefore ? int(cpu_Running) : stateBefore;

        if (state == cpu_Done) {
            reason = "done";
            status = kDone;
            break;
        }
        if (state == cpu_Crashed || LogRoute::Crashed()) {
            reason = "crashed";
            status = kCrashed;
            break;
        }
        if (state == cpu_Stopped && previous != cpu_Stopped)
            log.Control("halt " + timeFields(avr));
        if (avr->cycle >= limit) {
            reason = "limit";
            status = kLimit;
            break;
        }
        if (g_stopSignal) {
            reason = "stopped";
            status = kStopped;
            break;
        }
        // Input is looked for every few thousand instructions: often enough for a person typing,
        // rarely enough to cost nothing on a busy loop.
        if ((tick & pollMask) == 0 || state != cpu_Running) {
            for (const auto &uart : uarts)
                uart->Poll();
            // A debug session is one gdb connection: once gdb has gone, the firmware would run
            // on with no one to see it.
            if (gdb && gdb->Gone()) {
                reason = "stopped";
                status = kStopped;
                break;
            }
        }
    }
    const std::string end =
        std::string("end ") + reason + " " + timeFields(avr) + " pc=" + hex(avr->pc);
    log.Finish();
    log.Control(end);
    return status;
}

} // namespace

} // namespace Quilor::Sim

int main(int argc, char **argv)
{
    using namespace Quilor::Sim;
    const ParsedOptions parsed = ParseHostOptions(argc, argv);
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "quilor-sim: error: %s (quilor-sim --help shows the usage)\n",
                     parsed.Error.c_str());
        return kCannotStart;
    }
    if (parsed.Options.Help) {
        std::fputs(HostUsage(), stdout);
        return 0;
    }
    if (parsed.Options.ListCores)
        return listCores();
    catchStopSignals();
    LogRoute log;
    return run(parsed.Options, log);
}
