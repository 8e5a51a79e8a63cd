// One packet of the quote server's protocol. On the wire: 8 bytes of command
// and 4 of type (ASCII, zero-padded), the payload, then the terminator. There
// is no length field and no escaping: a payload ends where the first
// terminator begins.
#pragma once

#include <cstddef>
#include <string>

class CTcpSocket;

constexpr int kPackageCommandSize = 8;
constexpr int kPackageTypeSize = 4;
constexpr int kPackageHeaderSize = kPackageCommandSize + kPackageTypeSize;
constexpr int kPackageTerminatorSize = 4;
constexpr unsigned char kPackageTerminator[kPackageTerminatorSize] = {0x40, 0x25, 0x26, 0x29};

class WQ_Pacakge {
public:
    // Copies up to 8 bytes of command and 4 of type into zero-filled fields.
    // A positive length gets a zero-filled payload of that size, filled from
    // payload when it is not null.
    WQ_Pacakge(const void* payload, int length, const char* command, const char* type);
    WQ_Pacakge(const WQ_Pacakge&) = delete;
    WQ_Pacakge& operator=(const WQ_Pacakge&) = delete;
    virtual ~WQ_Pacakge();

    // Whether the command (type) field holds exactly this text.
    bool IsCommand(const char* command) const;
    bool IsType(const char* type) const;

    // The bytes of the packet on the wire.
    std::string WireBytes() const;
    // Sends the whole packet, waiting for room at most timeoutMs. Returns the
    // number of bytes sent: the wire size on success, less when the stream
    // broke or the wait ran out (the rest of the packet did not leave).
    int Send(CTcpSocket& socket, unsigned timeoutMs) const;

    char Command[kPackageCommandSize];
    char Type[kPackageTypeSize];
    char* Payload = nullptr;
    int Length = 0;
};

class HeartBeatPkg : public WQ_Pacakge {
public:
    HeartBeatPkg() : WQ_Pacakge(nullptr, 0, "HBET", "TXT") {}
};
