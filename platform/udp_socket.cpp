/*
 * Sends and receives IPv4 datagrams through one non-blocking socket whose descriptor is kept in
 * Handle. Open sets up a local descriptor completely and stores it only when the options and the
 * bind succeed, so a failed Open leaves the object closed. Receive and SendTo repeat a call
 * interrupted by a signal, and return false when the socket is closed or the system reports
 * another error.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wx {

namespace {

// Takes dotted IPv4 text only; host names are not looked up. inet_pton returns 0 for malformed
// text, hence the comparison with 1.
bool ParseAddress(const std::string& text, in_addr& address) {
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

} // namespace

UdpSocket::~UdpSocket() {
    Close();
}

bool UdpSocket::Open(int32_t port, const std::string& bindAddress) {
    Close();
    if (port < 0 || port > 65535) {
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!bindAddress.empty() && !ParseAddress(bindAddress, local.sin_addr)) {
        return false;
    }
    // Close-on-exec: a restart after a fatal error must not inherit the port.
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        return false;
    }
    const int on = 1;
    // Address reuse has to be set before bind, where it takes effect.
    if (setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0 ||
        setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0 ||
        bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        close(handle);
        return false;
    }
    Handle = handle;
    return true;
}

void UdpSocket::Close() {
    if (Handle >= 0) {
        close(Handle);
        Handle = -1;
    }
}

// Asks the system, since after Open with port 0 only the system knows which port was picked.
int32_t UdpSocket::LocalPort() const {
    if (Handle < 0) {
        return 0;
    }
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    if (getsockname(Handle, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

bool UdpSocket::Receive(std::span<uint8_t> buffer, UdpDatagram& datagram) {
    if (Handle < 0) {
        return false;
    }
    sockaddr_in sender{};
    socklen_t senderSize = sizeof(sender);
    ssize_t length = 0;
    do {
        // MSG_TRUNC makes the call return the datagram's full length while copying only what fits.
        length = recvfrom(Handle, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&sender),
                          &senderSize);
    } while (length < 0 && errno == EINTR);
    // An empty queue ends here too, with EAGAIN, and datagram is then left as it was. A datagram
    // without content has length 0 and counts as received.
    if (length < 0) {
        return false;
    }
    datagram.Length = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    // A 100-byte datagram read into a buffer of 64 gives Length 100 and Taken 64.
    datagram.Taken =
        static_cast<int32_t>(static_cast<size_t>(length) < buffer.size() ? static_cast<size_t>(length) : buffer.size());
    char text[INET_ADDRSTRLEN] = {};
    datagram.Address = inet_ntop(AF_INET, &sender.sin_addr, text, sizeof(text)) != nullptr ? text : "";
    datagram.Port = ntohs(sender.sin_port);
    return true;
}

bool UdpSocket::SendTo(const std::string& address, int32_t port, std::span<const uint8_t> bytes) {
    if (Handle < 0 || port < 0 || port > 65535) {
        return false;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    if (!ParseAddress(address, target.sin_addr)) {
        return false;
    }
    ssize_t sent = 0;
    do {
        sent =
            sendto(Handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    } while (sent < 0 && errno == EINTR);
    // Sending an empty datagram returns 0 and is a success, so the result is compared with the
    // size.
    return sent >= 0 && static_cast<size_t>(sent) == bytes.size();
}

} // namespace wx
