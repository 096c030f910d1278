/*
 * Turns the command line into HostOptions, or into an error text at the first argument that is
 * wrong. ParseHostOptions walks the arguments once, left to right; an option with a value consumes
 * the next argument, and number checks the numeric ones against a limit. A repeated option
 * overwrites the earlier value, while each --uart adds a socket. What must be present is checked
 * only after the walk, so the order of options and firmware does not matter.
 */
#include "hostoptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Quilor::Sim {

namespace {

// Decimal digits only: strtoull would take a sign, blanks and hex.
std::optional<std::uint64_t> number(const char *text, std::uint64_t most)
{
    // 20 digits is the length of the largest 64-bit value, 18446744073709551615; anything longer
    // is refused, even with leading zeros.
    if (!text || !*text || std::strlen(text) > 20)
        return std::nullopt;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
    }
    // strtoull sets errno on overflow but never clears it, so an old error would refuse a good
    // number. 99999999999999999999 passes the length check and is caught here by ERANGE.
    errno = 0;
    const unsigned long long value = std::strtoull(text, nullptr, 10);
    if (errno != 0 || value > most)
        return std::nullopt;
    return value;
}

} // namespace

const char *HostUsage()
{
    return "usage: quilor-sim --mcu NAME --freq HZ [--gdb PORT] [--limit-ms N] [--limit-cycles N]\n"
           "                  [--uart N:SOCKET]... FIRMWARE.elf\n"
           "       quilor-sim --list-cores\n"
           "\n"
           "Runs FIRMWARE.elf on the simulated processor NAME at HZ.\n"
           "  stdout            the bytes the firmware writes to UART0, exactly as written\n"
           "  stdin             bytes fed into UART0's input\n"
           "  stderr            lines starting \"quilor-sim: \" (control) or \"simavr: \" (log)\n"
           "  --gdb PORT        serve the gdb remote protocol on 127.0.0.1:PORT (0: a free\n"
           "                    port), announced as \"quilor-sim: gdb-port N\" after\n"
           "                    \"quilor-sim: memory flash=N data=N eeprom=N\" (the sizes in\n"
           "                    bytes); the firmware stays halted at reset until gdb continues it\n"
           "  --limit-ms N      stop after N ms of simulated time\n"
           "  --limit-cycles N  stop after N cycles\n"
           "  --uart N:SOCKET   UART N (1 to 9) on a Unix-domain socket at the path SOCKET: a\n"
           "                    client that connects gets its bytes and feeds its input\n"
           "  --list-cores      print the processors it simulates, one a line\n"
           "\n"
           "Exit status: 0 done (slept with interrupts off), 2 cannot start, 3 crashed,\n"
           "4 limit reached, 5 stopped by a signal or by gdb.\n";
}

ParsedOptions ParseHostOptions(int argc, char **argv)
{
    ParsedOptions parsed;
    HostOptions &options = parsed.Options;
    // Returns a copy of `parsed`, so the options read before the error come along with it; callers
    // must look at Error first.
    const auto fail = [&](std::string message) {
        parsed.Error = std::move(message);
        return parsed;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--list-cores") {
            options.ListCores = true;
        } else if (arg == "--mcu" || arg == "--freq" || arg == "--gdb" || arg == "--limit-ms" ||
                   arg == "--limit-cycles" || arg == "--uart") {
            // Whatever follows is the value, even if it starts with '-': "--mcu --freq" sets Mcu
            // to "--freq".
            if (!value)
                return fail(arg + " needs a value");
            ++i;
            if (arg == "--mcu") {
                options.Mcu = value;
            } else if (arg == "--freq") {
                const auto hz = number(value, 0xffffffffu);
                if (!hz || *hz == 0)
                    return fail(std::string("bad frequency \"") + value + "\"");
                options.Frequency = std::uint32_t(*hz);
            } else if (arg == "--gdb") {
                const auto port = number(value, 65535);
                if (!port)
                    return fail(std::string("bad gdb port \"") + value + "\"");
                options.GdbPort = int(*port);
            } else if (arg == "--uart") {
                const std::string spec = value;
                if (spec.size() < 3 || spec[0] < '1' || spec[0] > '9' || spec[1] != ':')
                    return fail("bad --uart \"" + spec + "\" (N:SOCKET, N from 1 to 9)");
                // "1:/tmp/u" gives the character '1', not the number 1, and the path "/tmp/u"; the
                // size check above guarantees at least one character of path.
                options.UartSockets.push_back({spec[0], spec.substr(2)});
            } else {
                const auto limit = number(value, UINT64_MAX);
                if (!limit)
                    return fail(arg + ": bad number \"" + value + "\"");
                (arg == "--limit-ms" ? options.LimitMs : options.LimitCycles) = *limit;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else if (options.Firmware.empty()) {
            // A lone "-" also ends up here, because options need more than one character.
            options.Firmware = arg;
        } else {
            return fail("more than one firmware given");
        }
    }
    // These two need no processor, frequency or firmware, so the checks below are skipped.
    if (options.Help || options.ListCores)
        return parsed;
    if (options.Mcu.empty())
        return fail("no processor given (--mcu NAME)");
    // --freq refuses 0, so 0 here can only mean it was not given.
    if (options.Frequency == 0)
        return fail("no frequency given (--freq HZ)");
    if (options.Firmware.empty())
        return fail("no firmware given");
    return parsed;
}

} // namespace Quilor::Sim
