/*
 * Implements the packet: the constructor copies command and type into fixed zero-padded fields and
 * keeps its own payload copy, the destructor frees it, the field tests compare against those
 * padded fields, and Send writes what WireBytes lays out.
 */
#include "marketdata/QuotePackage.h"

#include <cstring>

#include "platform/net/TcpSocket.h"

namespace {

// Zeroing first leaves zero padding after a short text; a text of size bytes or more is cut to
// size with no NUL.
void CopyField(char* field, int size, const char* text)
{
    std::memset(field, 0, size);
    if (text)
        std::memcpy(field, text, strnlen(text, size));
}

bool FieldEquals(const char* field, int size, const char* text)
{
    // Reading size+1 tells an overlong text apart: a 9-character command fails, while "HBET"
    // matches only when bytes 4 to 7 are zero.
    std::size_t n = strnlen(text, size + 1);
    if (n > static_cast<std::size_t>(size) || std::memcmp(field, text, n) != 0)
        return false;
    for (int i = static_cast<int>(n); i < size; ++i) {
        if (field[i] != '\0')
            return false;
    }
    return true;
}

}  // namespace

WQ_Pacakge::WQ_Pacakge(const void* payload, int length, const char* command, const char* type) : Length(length)
{
    CopyField(Command, kPackageCommandSize, command);
    CopyField(Type, kPackageTypeSize, type);
    if (length > 0) {
        Payload = new char[length];
        if (payload)
            std::memcpy(Payload, payload, length);
        else
            std::memset(Payload, 0, length);
    }
}

WQ_Pacakge::~WQ_Pacakge()
{
    delete[] Payload;
}

bool WQ_Pacakge::IsCommand(const char* command) const
{
    return FieldEquals(Command, kPackageCommandSize, command);
}

bool WQ_Pacakge::IsType(const char* type) const
{
    return FieldEquals(Type, kPackageTypeSize, type);
}

std::string WQ_Pacakge::WireBytes() const
{
    std::string wire;
    // A negative Length counts as no payload.
    int payload = Length > 0 ? Length : 0;
    wire.reserve(kPackageHeaderSize + payload + kPackageTerminatorSize);
    wire.append(Command, kPackageCommandSize);
    wire.append(Type, kPackageTypeSize);
    if (payload > 0)
        wire.append(Payload, payload);
    wire.append(reinterpret_cast<const char*>(kPackageTerminator), kPackageTerminatorSize);
    return wire;
}

int WQ_Pacakge::Send(CTcpSocket& socket, unsigned timeoutMs) const
{
    std::string wire = WireBytes();
    return socket.SendAll(wire.data(), static_cast<int>(wire.size()), timeoutMs);
}
