// Reads this machine through the Linux implementation: whatever it lacks,
// every call answers with its stated empty value, and what it answers is sane.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/proc_files.h"
#include "platform/platform.h"
#include "services/sampling/monitor.h"
#include "services/sampling/system_info.h"
#include "services/traffic/tcp_table.h"

TEST(LinuxMachine, ProcessorMemoryAndDrives) {
    const auto t = plat::processorTimes();
    ASSERT_TRUE(t);
    EXPECT_GT(t->kernel + t->user, 0u);
    EXPECT_GE(t->kernel, t->idle);

    const auto m = plat::memoryStatus();
    ASSERT_TRUE(m);
    EXPECT_GT(m->total, 64u << 20);
    EXPECT_LE(m->available, m->total);

    for (const plat::Drive& d : plat::fixedDrives()) {
        EXPECT_EQ(d.root.front(), '/') << d.root;
        EXPECT_GT(d.total, 0u) << d.root;
        EXPECT_LE(d.free, d.total) << d.root;
    }
}

TEST(LinuxMachine, CountersGiveRatesFromTheSecondCollection) {
    const plat::CounterQuery q = plat::openQuery();
    ASSERT_NE(q, 0u);
    EXPECT_EQ(plat::addCounter(q, kCpuUtilityPath), 0u);  // the sampler falls back on the next one
    EXPECT_EQ(plat::addCounter(q, "\\Nothing(*)\\Here"), 0u);
    const plat::Counter cpu = plat::addCounter(q, kCpuTimePath);
    const plat::Counter rx = plat::addCounter(q, kReceivedPath);
    ASSERT_NE(cpu, 0u);
    ASSERT_NE(rx, 0u);
    EXPECT_FALSE(plat::counterArray(rx, [](std::string_view, double) {}));  // nothing collected yet

    ASSERT_TRUE(plat::collect(q));
    EXPECT_FALSE(plat::counterValue(cpu));
    int instances = 0;
    EXPECT_TRUE(plat::counterArray(rx, [&](std::string_view, double) { ++instances; }));
    EXPECT_EQ(instances, 0);

    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ASSERT_TRUE(plat::collect(q));
    const auto v = plat::counterValue(cpu);
    // An idle machine over a short interval may see no tick pass.
    if (v) {
        EXPECT_GE(*v, 0);
        EXPECT_LE(*v, 100);
    }
    EXPECT_TRUE(plat::counterArray(rx, [&](std::string_view name, double rate) {
        ++instances;
        EXPECT_GE(rate, 0) << name;
    }));
    EXPECT_GT(instances, 0);  // at least the loopback interface
}

TEST(LinuxMachine, TheMonitorSamplesThroughTheSameCounters) {
    monitor mon = newMonitor();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const sample s = mon.sample("");
    EXPECT_GT(s.RAMTotal, 0u);
    EXPECT_GE(s.Down, 0);
    EXPECT_FALSE(s.Adapters.empty());
}

TEST(LinuxMachine, NetworkQueriesAnswerOrSayNothing) {
    for (plat::Family f : {plat::Family::IPv4, plat::Family::IPv6}) {
        const std::vector<uint8_t> table = plat::tcpTable(f);
        if (table.empty()) continue;  // no such family here
        uint32_t count;
        std::memcpy(&count, table.data(), 4);
        EXPECT_EQ(table.size(), 4 + size_t(count) * (f == plat::Family::IPv4 ? 24 : 56));
        (void)parseTcpTable(f, table);
    }
    (void)plat::bestRouteNextHop(0x08080808);
    const auto local = plat::resolveHost("localhost");
    for (const auto& a : local) EXPECT_TRUE(a.size() == 4 || a.size() == 16);
    EXPECT_TRUE(plat::resolveHost("").empty());

    // Where the system allows datagram ICMP sockets, the loopback answers.
    if (const plat::IcmpHandle h = plat::icmpOpen()) {
        const plat::EchoReply r = plat::icmpEcho(h, 0x0100007F, "pelmar", 1000);
        EXPECT_TRUE(r.replied);
        plat::icmpClose(h);
    }
    EXPECT_FALSE(plat::icmpEcho(0, 0x0100007F, "x", 10).replied);
    EXPECT_FALSE(plat::dnsCacheAvailable());
}

// Kept open, a file still reads as it is now: a /proc table made anew, a
// file rewritten in place, one that appears after the first try.
TEST(LinuxMachine, AKeptFileReadsWhatIsThereNow) {
    // rchar counts the bytes this process has read, this file's own included.
    plat::lnx::KeptFile io("/proc/self/io");
    auto readBytes = [&] {
        const std::string text(io.read().value_or(""));
        const size_t at = text.find("rchar: ");
        return at == std::string::npos ? 0ull : std::stoull(text.substr(at + 7));
    };
    const unsigned long long first = readBytes();
    EXPECT_GT(readBytes(), first);

    const std::string path =
        (std::filesystem::temp_directory_path() / ("pelmar-kept-" + std::to_string(getpid()))).string();
    plat::lnx::KeptFile file(path);
    EXPECT_EQ(file.read(), std::nullopt);
    const std::string big(20000, 'x');  // more than one read's buffer
    for (const std::string& content : {std::string("one"), big, std::string("two")}) {
        std::FILE* f = std::fopen(path.c_str(), "w");  // the same file, truncated
        ASSERT_TRUE(f);
        std::fputs(content.c_str(), f);
        std::fclose(f);
        EXPECT_EQ(file.read(), std::optional<std::string_view>(content));
    }
    std::filesystem::remove(path);

    plat::lnx::KeptFile folder("/proc/self");
    EXPECT_EQ(folder.read(), std::nullopt);
}

TEST(LinuxMachine, MissingOrUnreadableSourcesReadAsNothing) {
    EXPECT_EQ(plat::lnx::readText("/proc/no-such-file"), std::nullopt);
    EXPECT_EQ(plat::lnx::readText("/proc/self"), std::nullopt);  // a folder
    EXPECT_NE(plat::lnx::readText("/proc/self/stat").value_or(""), "");  // size 0, content all the same
    EXPECT_TRUE(plat::lnx::folderEntries("/proc/no-such-folder").empty());

    // Without a driver that reports GPU load there is no GPU counter at all,
    // so the GPU reads "not available" rather than 0 %.
    bool gpuLoad = false;
    for (const std::string& card : plat::lnx::folderEntries("/sys/class/drm"))
        gpuLoad = gpuLoad || plat::lnx::exists("/sys/class/drm/" + card + "/device/gpu_busy_percent");
    if (!gpuLoad) {
        EXPECT_EQ(plat::addCounter(plat::openQuery(), kGpuEnginePath), 0u);
        monitor mon = newMonitor();
        EXPECT_LT(mon.sample("").GPU, 0);
    }
    if (!std::filesystem::exists("/sys/class/drm")) {
        EXPECT_EQ(gpuInfo().name, "");
    }
    // The processor name is there wherever /proc/cpuinfo names the model.
    if (plat::lnx::readText("/proc/cpuinfo").value_or("").find("model name") != std::string::npos) {
        EXPECT_NE(cpuName(), "");
    }
}

TEST(LinuxMachine, TcpTableNamesTheProcessOwningAConnection) {
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(server, 1), 0);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const int accepted = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);

    // Twice: the second answer comes from what the first one looked up.
    for (int pass = 0; pass < 2; ++pass) {
        int ours = 0;
        for (const tcpConn& c : parseTcpTable(plat::Family::IPv4, plat::tcpTable(plat::Family::IPv4)))
            if (IPText(c.ip) == "127.0.0.1" && c.pid == uint32_t(getpid())) ++ours;
        EXPECT_EQ(ours, 2) << "pass " << pass;  // both ends of the connection
    }
    close(accepted);
    close(client);
    close(server);
}

TEST(LinuxMachine, WaitingSeesAChildEnd) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        usleep(100'000);
        _exit(0);
    }
    EXPECT_FALSE(plat::waitProcessEnd(uint32_t(child), 0));
    EXPECT_TRUE(plat::waitProcessEnd(uint32_t(child), 5000));
    waitpid(child, nullptr, 0);
}
