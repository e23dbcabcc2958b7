// The screen served over VNC when there is no display (scripts/serve_screen.sh, which
// scripts/run.sh calls): who can reach it, that it asks for the password, and that it leaves
// nothing behind.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nettle/des.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 5000; // for any one answer of the server: nothing here may hang CI

QString sourceFolder() {
    return qEnvironmentVariable("VORNA_SOURCE_DIR");
}

// The local addresses that listen on TCP `port`, as /proc shows them ("0100007F" is
// 127.0.0.1, "00000000000000000000000001000000" is ::1).
std::vector<std::string> listeningAddresses(int port) {
    std::vector<std::string> addresses;
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, "%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(table);
        std::string line;
        std::getline(file, line); // the header
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = local.find(':');
            if (state == "0A" && colon != std::string::npos && local.substr(colon + 1) == wanted)
                addresses.push_back(local.substr(0, colon));
        }
    }
    return addresses;
}

bool isLoopback(const std::string& procAddress) {
    return procAddress.size() == 8 ? procAddress.ends_with("7F") // 127.x.x.x, little-endian
                                   : procAddress == "00000000000000000000000001000000";
}

bool isEveryInterface(const std::string& procAddress) {
    return procAddress.find_first_not_of('0') == std::string::npos;
}

// A TCP client with a time limit on every wait.
class Client {
public:
    Client() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Client() { ::close(fd_); }

    bool connectTo(in_addr address, int port) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        target.sin_addr = address;
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Exactly `size` bytes, or nothing when the server closes or keeps silent.
    std::optional<std::string> receive(std::size_t size) {
        std::string bytes;
        while (bytes.size() < size) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, kWaitMs) != 1)
                return std::nullopt;
            char buffer[256];
            const ssize_t got =
                ::recv(fd_, buffer, std::min(sizeof buffer, size - bytes.size()), 0);
            if (got <= 0)
                return std::nullopt;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

private:
    int fd_;
};

std::uint32_t bigEndian32(const std::string& bytes) {
    std::uint32_t value = 0;
    for (unsigned char c : bytes.substr(0, 4))
        value = value << 8 | c;
    return value;
}

// The RFB 3.8 handshake up to the choice of a security type: the types the server offers,
// or nothing when it did not get that far.
std::optional<std::string> securityTypes(Client& client, int port) {
    if (!client.connectTo(in_addr{htonl(INADDR_LOOPBACK)}, port))
        return std::nullopt;
    const auto version = client.receive(12);
    if (!version || !version->starts_with("RFB 003.") || !client.send("RFB 003.008\n"))
        return std::nullopt;
    const auto count = client.receive(1);
    if (!count || (*count)[0] == 0)
        return std::nullopt;
    return client.receive(static_cast<unsigned char>((*count)[0]));
}

// VNC authentication's answer to `challenge`: the challenge DES-encrypted with the password
// (8 characters at most, zero-padded) as the key, each key byte's bits in reverse order.
std::string vncResponse(const QString& password, const std::string& challenge) {
    std::uint8_t key[8] = {};
    const QByteArray bytes = password.toLatin1().left(8);
    for (int i = 0; i < bytes.size(); ++i) {
        std::uint8_t reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            reversed |= ((static_cast<std::uint8_t>(bytes[i]) >> bit) & 1) << (7 - bit);
        key[i] = reversed;
    }
    des_ctx context{};
    des_set_key(&context, key); // a weak key only weakens the answer; it is still the answer
    std::string response(16, '\0');
    des_encrypt(&context, 16, reinterpret_cast<std::uint8_t*>(response.data()),
                reinterpret_cast<const std::uint8_t*>(challenge.data()));
    return response;
}

// The screen served by the script with a command that only waits; stopped like a user's
// Ctrl+C would, and killed with everything it started if that is not enough.
class ServedScreen {
public:
    explicit ServedScreen(const QStringList& options) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temporary.path());
        process.setProcessEnvironment(environment);
        // Its own process group, so the server and the command go with it at the end.
        process.setChildProcessModifier([] { ::setsid(); });
        process.start("bash", QStringList{sourceFolder() + "/scripts/serve_screen.sh"} + options +
                                  QStringList{"--", "sleep", "300"});
    }
    ~ServedScreen() { stop(); }

    // Reads the script's words until it names the port and the password.
    bool waitUntilServed() {
        static const QRegularExpression portLine(R"(port (\d+)\.\n)");
        static const QRegularExpression passwordLine(R"(\nPassword[^:\n]*: (\S+)\n)");
        for (int waited = 0; waited < 6 * kWaitMs; waited += 100) {
            process.waitForReadyRead(100);
            output += QString::fromUtf8(process.readAllStandardOutput());
            const auto portMatch = portLine.match(output);
            const auto passwordMatch = passwordLine.match(output);
            if (portMatch.hasMatch() && passwordMatch.hasMatch()) {
                port = portMatch.captured(1).toInt();
                password = passwordMatch.captured(1);
                return true;
            }
            if (process.state() == QProcess::NotRunning)
                break;
        }
        output += QString::fromUtf8(process.readAllStandardError());
        return false;
    }

    bool stop() {
        if (process.state() == QProcess::NotRunning)
            return true;
        const pid_t group = static_cast<pid_t>(process.processId());
        ::kill(group, SIGTERM); // the script alone, as a user's signal would reach it
        if (process.waitForFinished(kWaitMs * 2))
            return true;
        ::kill(-group, SIGKILL);
        process.waitForFinished(kWaitMs);
        return false;
    }

    // The script's private folders that still exist.
    QStringList privateFolders() const {
        return QDir(temporary.path()).entryList({"vorna-screen.*"}, QDir::Dirs);
    }

    QTemporaryDir temporary;
    QProcess process;
    QString output;
    int port = 0;
    QString password;
};

struct ServingCase {
    const char* name;
    QStringList options;
    bool loopbackOnly;
};

void PrintTo(const ServingCase& servingCase, std::ostream* out) {
    *out << servingCase.name;
}

class ServedScreenTest : public ::testing::TestWithParam<ServingCase> {};

TEST_P(ServedScreenTest, ReachableAsAskedOpenedOnlyWithThePasswordAndGoneAfterwards) {
    ServedScreen screen(GetParam().options);
    ASSERT_TRUE(screen.waitUntilServed()) << screen.output.toStdString();
    EXPECT_EQ(screen.password.size(), 8) << "VNC's authentication reads 8 characters";

    // Its private folder: the owner's only, the password file too.
    const QStringList folders = screen.privateFolders();
    ASSERT_EQ(folders.size(), 1);
    const std::string folder = (screen.temporary.path() + "/" + folders[0]).toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder + "/passwd").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::vector<std::string> addresses = listeningAddresses(screen.port);
    ASSERT_FALSE(addresses.empty()) << "nothing listens on port " << screen.port;
    for (const std::string& address : addresses) {
        if (GetParam().loopbackOnly)
            EXPECT_TRUE(isLoopback(address)) << "listens on " << address;
        else
            EXPECT_TRUE(isEveryInterface(address)) << "listens on " << address;
    }

    { // VNC authentication is the one way in.
        Client client;
        const auto types = securityTypes(client, screen.port);
        ASSERT_TRUE(types.has_value()) << "no RFB handshake on port " << screen.port;
        EXPECT_EQ(*types, std::string(1, '\x02'));
    }
    { // Asking for no authentication anyway: never the screen.
        Client client;
        ASSERT_TRUE(securityTypes(client, screen.port).has_value());
        ASSERT_TRUE(client.send(std::string(1, '\x01')));
        const auto result = client.receive(4);
        EXPECT_TRUE(!result || bigEndian32(*result) != 0)
            << "security result OK without a password";
    }
    { // The printed password opens it.
        Client client;
        ASSERT_TRUE(securityTypes(client, screen.port).has_value());
        ASSERT_TRUE(client.send(std::string(1, '\x02')));
        const auto challenge = client.receive(16);
        ASSERT_TRUE(challenge.has_value()) << "no challenge";
        ASSERT_TRUE(client.send(vncResponse(screen.password, *challenge)));
        const auto result = client.receive(4);
        ASSERT_TRUE(result.has_value()) << "no security result";
        EXPECT_EQ(bigEndian32(*result), 0u) << "the printed password was refused";
    }
    { // A wrong answer to the password's challenge.
        Client client;
        ASSERT_TRUE(securityTypes(client, screen.port).has_value());
        ASSERT_TRUE(client.send(std::string(1, '\x02')));
        ASSERT_TRUE(client.receive(16).has_value()) << "no challenge";
        ASSERT_TRUE(client.send(std::string(16, '\0')));
        const auto result = client.receive(4);
        ASSERT_TRUE(result.has_value()) << "no security result";
        EXPECT_EQ(bigEndian32(*result), 1u) << "the wrong password was accepted";
    }

    EXPECT_TRUE(screen.stop()) << "the script did not stop on SIGTERM";
    EXPECT_TRUE(listeningAddresses(screen.port).empty()) << "the server outlived the script";
    EXPECT_TRUE(screen.privateFolders().isEmpty()) << "the password file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Serving, ServedScreenTest,
                         ::testing::Values(ServingCase{"ThisMachineOnly", {}, true},
                                           ServingCase{"NetworkWhenAsked", {"--network"}, false}),
                         [](const ::testing::TestParamInfo<ServingCase>& testInfo) {
                             return testInfo.param.name;
                         });

TEST(ServedScreen, TheServerStopsWithTheCommand) {
    QTemporaryDir temporary;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temporary.path());
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] { ::setsid(); });
    // The command's exit status is the script's.
    process.start("bash", {sourceFolder() + "/scripts/serve_screen.sh", "--", "sh", "-c",
                           "test -n \"$DISPLAY\" && test -r \"$XAUTHORITY\" && exit 7"});
    if (!process.waitForFinished(6 * kWaitMs)) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(kWaitMs);
        FAIL() << "the script did not end with its command";
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 7)
        << output.toStdString() << process.readAllStandardError().toStdString();
    const QRegularExpression portLine(R"(port (\d+)\.)");
    const auto match = portLine.match(output);
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();
    EXPECT_TRUE(listeningAddresses(match.captured(1).toInt()).empty());
    EXPECT_TRUE(QDir(temporary.path()).entryList({"vorna-screen.*"}, QDir::Dirs).isEmpty());
}

TEST(ServedScreen, RefusesAPortThatIsTaken) {
    // A listener of the test's own on a loopback port the system picks.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    QTemporaryDir temporary;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temporary.path());
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] { ::setsid(); });
    process.start("bash", {sourceFolder() + "/scripts/serve_screen.sh", "--port",
                           QString::number(port), "--", "sleep", "300"});
    const bool ended = process.waitForFinished(6 * kWaitMs);
    if (!ended) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(kWaitMs);
    }
    ::close(listener);
    ASSERT_TRUE(ended) << "the script served anyway";
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("already in use"));
    EXPECT_FALSE(process.readAllStandardOutput().contains("Password"));
    EXPECT_TRUE(QDir(temporary.path()).entryList({"vorna-screen.*"}, QDir::Dirs).isEmpty());
}

} // namespace
