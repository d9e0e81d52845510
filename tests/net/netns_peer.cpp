// A plain UDP multicast pipe for the namespace tests, independent of the program's own code.
//
//   ps_netns_peer GROUP PORT
//
// Joins GROUP on PORT and prints "ready". Every datagram it receives is printed as one line
// "<sender address> <datagram in hex>"; every line "send <hex>" read from standard input is sent
// to the group. Ends at the end of standard input. Refuses to run outside a private network
// namespace (only the loopback and the tests' "psv" interfaces may exist).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The check reads /proc/self/net/dev, which lists the interfaces of the caller's own network
// namespace. The first name that is neither "lo" nor "psv"-prefixed is reported on standard error
// and makes the result false, and an unreadable file is also false.
bool inPrivateNamespace()
{
    std::ifstream dev("/proc/self/net/dev");
    if (!dev)
        return false;
    std::string line;
    int lineNo = 0;
    while (std::getline(dev, line)) {
        // The first two lines of the file are column headers and hold no interface.
        if (++lineNo <= 2)
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        // Names are padded with leading spaces in the file, so they are stripped before "lo" can
        // compare equal.
        name.erase(0, name.find_first_not_of(' '));
        // rfind with position 0 only matches at the start of the string, which makes it a prefix
        // test for "psv".
        if (name != "lo" && name.rfind("psv", 0) != 0) {
            std::cerr << "ps_netns_peer: interface " << name << " present: not a private namespace\n";
            return false;
        }
    }
    return true;
}

// Each byte becomes two lowercase digits, high nibble first, so byte 0x3A gives "3a".
std::string toHex(const unsigned char *data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Characters are read in pairs, and a trailing odd character is dropped, so "0a1" yields the
// single byte 0x0a.
std::vector<unsigned char> fromHex(const std::string &hex)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: ps_netns_peer GROUP PORT\n";
        return 2;
    }
    // The exit codes are 2 for bad usage or a bad group address, 3 outside a private namespace, 4
    // for a failed socket setup and 5 for a failed poll.
    if (!inPrivateNamespace())
        return 3;
    const int port = std::atoi(argv[2]);
    in_addr group{};
    if (inet_pton(AF_INET, argv[1], &group) != 1)
        return 2;

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    // SO_REUSEADDR lets other UDP sockets on the host, such as the program under test, bind the
    // same multicast port.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        perror("bind");
        return 4;
    }
    ip_mreq membership{};
    membership.imr_multiaddr = group;
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
        perror("IP_ADD_MEMBERSHIP");
        return 4;
    }
    // Loopback is off so the peer does not print its own sends back, and a TTL of 1 keeps the
    // datagrams on the local link.
    const unsigned char loop = 0, ttl = 1;
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);

    // std::endl flushes, so a parent reading through a pipe sees "ready", and later each received
    // line, without delay.
    std::cout << "ready" << std::endl;
    std::string pendingInput;
    // At 70000 bytes the buffer exceeds the largest IPv4 UDP payload, so recvfrom never cuts a
    // datagram short.
    std::vector<unsigned char> buffer(70000);
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            return 5;
        if (fds[1].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n =
                recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (n >= 0) {
                char address[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
                std::cout << address << ' ' << toHex(buffer.data(), static_cast<size_t>(n)) << std::endl;
            }
        }
        // POLLHUP is included so that a closed standard input wakes the loop; read then returns 0
        // and the peer exits with 0.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char chunk[4096];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0)
                return 0;
            // Input can arrive in arbitrary chunks, so pendingInput keeps a partial line until its
            // newline comes, and lines not starting with "send " are dropped.
            pendingInput.append(chunk, static_cast<size_t>(n));
            size_t end;
            while ((end = pendingInput.find('\n')) != std::string::npos) {
                const std::string line = pendingInput.substr(0, end);
                pendingInput.erase(0, end + 1);
                if (line.rfind("send ", 0) == 0) {
                    const std::vector<unsigned char> data = fromHex(line.substr(5));
                    sockaddr_in to{};
                    to.sin_family = AF_INET;
                    // Datagrams go to the same port the peer listens on, joined to the group
                    // address.
                    to.sin_port = htons(static_cast<uint16_t>(port));
                    to.sin_addr = group;
                    if (sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0)
                        perror("sendto");
                }
            }
        }
    }
}
