#include "Companion/SecretStore.h"

#include "Links/Secrets.h"

KeyFileSecretStore::KeyFileSecretStore(std::unique_ptr<SecretStore> inner, std::filesystem::path folder,
                                       std::function<void(const std::string&)> log)
    : inner_(std::move(inner)), file_(std::make_unique<Secrets>(std::move(folder), std::move(log)))
{
    if (!inner_)
        inner_ = std::make_unique<RunOnlySecretStore>();
    // Only a file that is there is read: asking would make the folder.
    std::error_code error;
    if (std::filesystem::exists(file_->file(), error))
        if (auto stored = file_->get(entry); stored && !stored->empty())
            fileKey_ = std::move(stored);
}

KeyFileSecretStore::~KeyFileSecretStore() = default;

std::optional<std::string> KeyFileSecretStore::key() const { return fileKey_ ? fileKey_ : inner_->key(); }

std::optional<std::string> KeyFileSecretStore::knownKey() const { return fileKey_ ? fileKey_ : inner_->knownKey(); }

void KeyFileSecretStore::setKey(const std::optional<std::string>& key)
{
    if (fileKey_)
        forgetFileKey();
    inner_->setKey(key);
}

void KeyFileSecretStore::forgetFileKey()
{
    fileKey_.reset();
    // A key replaced because it leaked must never come back at the next
    // start. When the file cannot be rewritten (a full disk) it goes whole:
    // it holds nothing but the key, and removing needs no room.
    if (!file_->remove(entry)) {
        std::error_code ignored;
        std::filesystem::remove(file_->file(), ignored);
    }
}

std::optional<std::string> KeyFileSecretStore::note() const
{
    return fileKey_ ? std::nullopt : inner_->note();
}

bool KeyFileSecretStore::keepInFile(const std::string& key)
{
    if (!file_->set(key, entry)) {
        // The key still works until the program quits; the caller tells the
        // user. An older key in the file must not come back at the next start.
        forgetFileKey();
        inner_->setKey(key);
        return false;
    }
    fileKey_ = key;
    // No second copy elsewhere: a keyring that answers later forgets it.
    inner_->setKey(std::nullopt);
    return true;
}

std::optional<std::filesystem::path> KeyFileSecretStore::keyFile() const
{
    return fileKey_ ? std::optional(file_->file()) : std::nullopt;
}
