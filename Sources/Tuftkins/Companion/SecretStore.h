#pragma once
// Where the chat's API key is kept. The desktop's keyring keeps it across
// runs; without one the key lives in memory for this run only, and the
// store says so, so the chat page can tell the user.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Secrets;

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The key as last stored or loaded; none before the keyring has answered.
    // The first call asks the keyring.
    virtual std::optional<std::string> key() const = 0;
    // The key when it is known without asking the keyring: for what the user
    // did not ask for (a greeting), which must not reach a Secret Service.
    virtual std::optional<std::string> knownKey() const { return key(); }
    // Replaces the key; none removes it.
    virtual void setKey(const std::optional<std::string>& key) = 0;
    // A line for the user when the key cannot outlive this run; none while it can.
    virtual std::optional<std::string> note() const = 0;
    // Keeps the key in a file only the user can read, because the user asked
    // for it (a desktop without a keyring); false when no file could be
    // written, and the key is then kept for this run only.
    virtual bool keepInFile(const std::string& key)
    {
        setKey(key);
        return false;
    }
    // The file the key is kept in; none while it is not in one.
    virtual std::optional<std::filesystem::path> keyFile() const { return std::nullopt; }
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

// A key the user asked to keep in a file, in front of another store (the
// keyring). The file, "secrets.json" in a folder of mode 700, is written as a
// 600 file renamed into place; it is read once, at start-up. Storing a key
// the usual way, or removing it, takes it out of the file, so the key is only
// ever in one place.
class KeyFileSecretStore final : public SecretStore {
public:
    // The file's entry that holds the key.
    static constexpr const char* entry = "anthropic-api-key";

    // `log` hears of a damaged file, never the key.
    KeyFileSecretStore(std::unique_ptr<SecretStore> inner, std::filesystem::path folder,
                       std::function<void(const std::string&)> log = nullptr);
    ~KeyFileSecretStore() override;
    std::optional<std::string> key() const override;
    std::optional<std::string> knownKey() const override;
    void setKey(const std::optional<std::string>& key) override;
    std::optional<std::string> note() const override;
    bool keepInFile(const std::string& key) override;
    std::optional<std::filesystem::path> keyFile() const override;

private:
    void forgetFileKey();

    std::unique_ptr<SecretStore> inner_;
    std::unique_ptr<Secrets> file_;
    std::optional<std::string> fileKey_;
};

// The desktop keyring through the Secret Service (QtKeychain): the stored key
// is read once, asynchronously, when a chat first needs it or a key is set; a
// keyring that cannot be reached turns the store into a run-only one, with a
// note. `log` gets one line when a key the user set cannot be kept, never the
// key; a keyring missing where the user never set a key is no news.
std::unique_ptr<SecretStore> makeKeyringSecretStore(const std::string& service,
                                                    std::function<void(const std::string&)> log);
