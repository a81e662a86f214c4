/*
 * Exercises UdpSocket over the loopback interface. The fixture opens a receiver and a sender
 * before each of its tests; a test sends to the receiver's reported port, polls until the datagram
 * arrives, then checks the bytes and what the datagram record says of length and sender. The
 * remaining tests open sockets of their own to cover refused arguments and a shared port.
 */
#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <unistd.h>
#include <vector>

namespace wx {
namespace {

constexpr const char* Loopback = "127.0.0.1";

// Two sockets on the loopback interface, on ports the system chooses.
class UdpSocketTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Receiver.Open(0, Loopback));
        ASSERT_TRUE(Sender.Open(0, Loopback));
        // The tests send to this number, so it has to be the port really bound, not the 0 passed
        // to Open.
        ASSERT_NE(Receiver.LocalPort(), 0);
    }

    // Receives, waiting a little for the loopback to deliver.
    bool ReceiveSoon(std::span<uint8_t> buffer, UdpDatagram& datagram) {
        // 2000 tries with 500 microseconds between them give up after at least one second, so a
        // lost datagram fails the test rather than hanging it.
        for (int attempt = 0; attempt < 2000; ++attempt) {
            if (Receiver.Receive(buffer, datagram)) {
                return true;
            }
            usleep(500);
        }
        return false;
    }

    UdpSocket Receiver;
    UdpSocket Sender;
};

TEST_F(UdpSocketTest, ADatagramArrivesWithItsSenderAndLength) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    ASSERT_TRUE(Sender.SendTo(Loopback, Receiver.LocalPort(), bytes));
    std::array<uint8_t, 100> buffer{};
    UdpDatagram datagram;
    ASSERT_TRUE(ReceiveSoon(buffer, datagram));
    EXPECT_EQ(datagram.Length, 5);
    EXPECT_EQ(datagram.Taken, 5);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 5), bytes);
    EXPECT_EQ(datagram.Address, Loopback);
    EXPECT_EQ(datagram.Port, Sender.LocalPort());
}

TEST_F(UdpSocketTest, ADatagramLongerThanTheBufferIsCutAndKeepsItsTrueLength) {
    const std::vector<uint8_t> sizes = {99, 100, 101, 150};
    for (const uint8_t size : sizes) {
        SCOPED_TRACE(static_cast<int>(size));
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Each byte holds its position counted from 1, so the last byte taken equals the count
            // taken: for size 150, Taken is 100 and buffer[99] is 100.
            bytes[i] = static_cast<uint8_t>(i + 1);
        }
        ASSERT_TRUE(Sender.SendTo(Loopback, Receiver.LocalPort(), bytes));
        std::array<uint8_t, 101> buffer{};
        // Only the first 100 of the 101 bytes are offered to Receive. A 101st byte from the longer
        // datagrams would be 101, which differs from this marker.
        buffer.back() = 0xEE;
        UdpDatagram datagram;
        ASSERT_TRUE(ReceiveSoon(std::span<uint8_t>(buffer.data(), 100), datagram));
        EXPECT_EQ(datagram.Length, size);
        EXPECT_EQ(datagram.Taken, size < 100 ? size : 100);
        EXPECT_EQ(buffer[static_cast<size_t>(datagram.Taken) - 1], static_cast<uint8_t>(datagram.Taken));
        // Nothing is written past the buffer it was given.
        EXPECT_EQ(buffer.back(), 0xEE);
    }
}

TEST_F(UdpSocketTest, ReceivingWithNothingQueuedReturnsAtOnce) {
    std::array<uint8_t, 16> buffer{};
    UdpDatagram datagram;
    EXPECT_FALSE(Receiver.Receive(buffer, datagram));
}

TEST_F(UdpSocketTest, AnEmptyDatagramIsADatagram) {
    ASSERT_TRUE(Sender.SendTo(Loopback, Receiver.LocalPort(), {}));
    std::array<uint8_t, 16> buffer{};
    UdpDatagram datagram;
    ASSERT_TRUE(ReceiveSoon(buffer, datagram));
    // With a length of zero, only Receive's true result tells this datagram from an empty queue.
    EXPECT_EQ(datagram.Length, 0);
    EXPECT_EQ(datagram.Taken, 0);
}

TEST(UdpSocket, BadAddressesAndPortsFailWithoutASocket) {
    UdpSocket socket;
    EXPECT_FALSE(socket.Open(-1));
    EXPECT_FALSE(socket.Open(65536));
    EXPECT_FALSE(socket.Open(0, "not an address"));
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.LocalPort(), 0);
    std::array<uint8_t, 4> buffer{};
    UdpDatagram datagram;
    EXPECT_FALSE(socket.Receive(buffer, datagram));
    EXPECT_FALSE(socket.SendTo(Loopback, 1234, buffer));
    // The same object must still open after three refusals. With the socket open, the failures
    // below come from the address and the port, not from a closed socket.
    ASSERT_TRUE(socket.Open(0, Loopback));
    EXPECT_FALSE(socket.SendTo("300.1.1.1", 1234, buffer));
    EXPECT_FALSE(socket.SendTo(Loopback, 70000, buffer));
}

TEST(UdpSocket, TwoSocketsShareAPortWithTheAddressReusable) {
    UdpSocket first;
    ASSERT_TRUE(first.Open(0, Loopback));
    UdpSocket second;
    EXPECT_TRUE(second.Open(first.LocalPort(), Loopback));
}

} // namespace
} // namespace wx
