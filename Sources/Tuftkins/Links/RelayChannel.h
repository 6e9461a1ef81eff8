#pragma once
// The channel both device links talk through: a public publish/subscribe
// relay (ntfy-style). A link publishes small JSON notes to a topic and keeps
// one streaming subscription open on the same topic; it hears its peer's
// notes there (and its own, which it drops).
//
// Everything runs on the main thread's event loop: the subscription is read
// as it streams in, split into lines, and handed over line by line.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class RelayChannel {
public:
    // The longest line a stream may send. A note is small (the relay keeps
    // each message to a few kilobytes): a longer line, or one that never
    // ends, is not a note, and the attempt that sent it is dropped.
    static constexpr std::size_t maxLineBytes = 64 * 1024;

    struct Timing {
        // The longest a stream may stay silent (not even a keep-alive) before
        // it counts as dropped.
        int idleTimeoutMs = 300000;
        // Waits between attempts are multiplied by this (tests shorten them).
        double delayScale = 1;
        // Runs `action` after that many seconds (already scaled); none: a
        // timer of the event loop. The returned function cancels the wait.
        std::function<std::function<void()>(double seconds, std::function<void()> action)> after;
    };

    struct Handlers {
        // The `since` of each attempt: a message id or Unix seconds.
        std::function<std::string()> since;
        // An attempt was answered 200, before its first line.
        std::function<void()> onOpen;
        // Each line of the stream, without its line end.
        std::function<void(const std::string& line)> onLine;
        // An attempt ended (connected or not) without being cancelled.
        std::function<void()> onClose;
    };

    // A running subscription; destroying it cancels it at once: no further
    // request and no callback.
    class Task {
    public:
        virtual ~Task() = default;
    };

    // `base` is the relay's address without a trailing slash: https, or http
    // for a loopback host only. Any other gives a channel that sends nothing.
    explicit RelayChannel(std::string base);
    RelayChannel(std::string base, Timing timing);
    ~RelayChannel();
    RelayChannel(const RelayChannel&) = delete;
    RelayChannel& operator=(const RelayChannel&) = delete;

    // Starts subscribing to the topic (lower-case letters, digits and "-").
    // The first attempt starts at once; failures are retried after 2, 4, 8,
    // ... 60 seconds, a dropped stream after 2; a stream that sends a line
    // longer than maxLineBytes is dropped and counts as a failure. None when
    // no address can be formed for the topic.
    std::unique_ptr<Task> subscribe(const std::string& topic, Handlers handlers);
    // Sends one note and forgets it: no answer is read, nothing is retried.
    void publish(const std::string& topic, const std::string& body);
    // Runs the event loop until every note published so far has gone out,
    // at most `maxMs`: the program is about to end.
    void flush(int maxMs);

    // The relay's host name, for the pages that say where notes go.
    std::string host() const;
    // Whether the base address was accepted.
    bool usable() const;

    // Whether `base` is an acceptable relay or companion-page address.
    static bool acceptableBase(const std::string& base);
    static bool acceptableTopic(const std::string& topic);
    // A one-shot timer of the event loop: runs the action after that many
    // seconds; the returned function cancels it.
    static std::function<std::function<void()>(double, std::function<void()>)> eventLoopTimer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
