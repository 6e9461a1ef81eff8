#pragma once
// Runs Tests/Support/fake_relay.py on a free loopback port for one test and
// stops it afterwards; its control knobs are plain HTTP requests.

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class FakeRelay {
public:
    explicit FakeRelay(const std::string& script)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            // Debian's interpreter, as for every test: not whatever a
            // developer's PATH offers first (an interpreter manager's shim).
            ::execl("/usr/bin/python3", "python3", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string first;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            first += c;
        ::close(out[0]);
        if (first.rfind("port ", 0) == 0)
            port_ = std::stoi(first.substr(5));
    }
    ~FakeRelay()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    FakeRelay(const FakeRelay&) = delete;
    FakeRelay& operator=(const FakeRelay&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // One POST to the relay with curl (the answer is not read).
    void request(const std::string& method, const std::string& path, const std::string& body = {}) const
    {
        std::string command = "curl -s -o /dev/null -m 5 -X " + method + " --data-binary @- '" + base() + path + "'";
        FILE* pipe = ::popen(command.c_str(), "w");
        if (!pipe)
            return;
        std::fwrite(body.data(), 1, body.size(), pipe);
        ::pclose(pipe);
    }
    nlohmann::json log() const { return nlohmann::json::parse(get("/_control/log"), nullptr, false); }
    nlohmann::json messages() const { return nlohmann::json::parse(get("/_control/messages"), nullptr, false); }
    void setStatus(int code) const { request("POST", "/_control/status?code=" + std::to_string(code)); }
    void dropStreams() const { request("POST", "/_control/drop"); }
    void inject(const std::string& topic, const std::string& line) const
    {
        request("POST", "/_control/inject?topic=" + topic, line);
    }
    void publish(const std::string& topic, const std::string& body) const { request("POST", "/" + topic, body); }

private:
    std::string get(const std::string& path) const
    {
        FILE* in = ::popen(("curl -s -m 5 '" + base() + path + "'").c_str(), "r");
        if (!in)
            return {};
        std::string out;
        char buffer[4096];
        while (const auto n = std::fread(buffer, 1, sizeof buffer, in))
            out.append(buffer, n);
        ::pclose(in);
        return out;
    }

    pid_t pid_ = -1;
    int port_ = 0;
};
