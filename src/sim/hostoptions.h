#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quilor::Sim {

// Where the bytes of a UART beyond UART0 go: a Unix-domain socket the host listens on, so that
// any number of them can be reached without more inherited descriptors.
struct UartSocket
{
    char Uart = '1';
    std::string Path;
};

struct HostOptions
{
    std::string Mcu;
    std::uint32_t Frequency = 0;
    std::optional<int> GdbPort; // 0: a free one
    std::optional<std::uint64_t> LimitMs;
    std::optional<std::uint64_t> LimitCycles;
    std::vector<UartSocket> UartSockets;
    std::string Firmware;
    bool Help = false;
    bool ListCores = false;
};

struct ParsedOptions
{
    HostOptions Options;
    std::string Error; // empty when the command line is good
};

ParsedOptions ParseHostOptions(int argc, char **argv);
const char *HostUsage();

} // namespace Quilor::Sim
