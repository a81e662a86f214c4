#pragma once
// A non-blocking UDP socket for the announcements of games on the local network.
//
// The socket is bound to one port on every interface with the address reusable (so that two copies of
// the game on one machine both hear a broadcast) and broadcast allowed. Receiving never blocks: it takes
// the next queued datagram, copies as much of it as the buffer holds and reports the datagram's true
// length, so that the caller can tell a datagram that did not fit from one that did.

#include <cstdint>
#include <span>
#include <string>

namespace wx {

struct UdpDatagram {
    // The length of the datagram as sent; more than the bytes taken when the buffer was too small.
    int32_t Length = 0;
    // The bytes copied into the buffer: at most its size.
    int32_t Taken = 0;
    // The sender as a dotted IPv4 address and its port.
    std::string Address;
    int32_t Port = 0;
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to the port (0: any free port) on the given IPv4 address, every interface when empty. False
    // when the socket cannot be made or bound; an open socket is closed first.
    bool Open(int32_t port, const std::string& bindAddress = "");
    void Close();
    bool IsOpen() const { return Handle >= 0; }
    // The port the socket is bound to; 0 when closed.
    int32_t LocalPort() const;

    // Takes the next queued datagram into buffer. False when none is waiting (or the socket is closed).
    bool Receive(std::span<uint8_t> buffer, UdpDatagram& datagram);
    // Sends one datagram to an IPv4 address (a broadcast address too); false when it was not sent.
    bool SendTo(const std::string& address, int32_t port, std::span<const uint8_t> bytes);

private:
    int Handle = -1;
};

} // namespace wx
