#pragma once
// Where the chat's API key is kept. The desktop's keyring keeps it across
// runs; without one the key lives in memory for this run only, and the
// store says so, so the chat page can tell the user.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The key as last stored or loaded; none before the keyring has answered.
    virtual std::optional<std::string> key() const = 0;
    // Replaces the key; none removes it.
    virtual void setKey(const std::optional<std::string>& key) = 0;
    // A line for the user when the key cannot outlive this run; none while it can.
    virtual std::optional<std::string> note() const = 0;
};

// The key in memory only.
class RunOnlySecretStore final : public SecretStore {
public:
    explicit RunOnlySecretStore(std::optional<std::string> note = std::nullopt) : note_(std::move(note)) {}
    std::optional<std::string> key() const override { return key_; }
    void setKey(const std::optional<std::string>& key) override { key_ = key; }
    std::optional<std::string> note() const override { return note_; }

private:
    std::optional<std::string> key_;
    std::optional<std::string> note_;
};

// The desktop keyring through the Secret Service (QtKeychain): the stored key
// is read once at start-up, asynchronously; a keyring that cannot be reached
// turns the store into a run-only one, with a note. `log` gets one line then,
// never the key.
std::unique_ptr<SecretStore> makeKeyringSecretStore(const std::string& service,
                                                    std::function<void(const std::string&)> log);
