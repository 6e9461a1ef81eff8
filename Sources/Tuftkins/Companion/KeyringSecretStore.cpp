// The API key in the desktop keyring (the Secret Service, through
// QtKeychain). The jobs answer on the main event loop; the key is cached in
// memory so the chat never waits for the keyring. QtKeychain's plain-text
// fallback stays off: without a keyring the key is kept for this run only,
// and the chat page says so.

#include "Companion/SecretStore.h"

#include <qt6keychain/keychain.h>

namespace {

const char* const keyringAccount = "api-key";
const char* const noKeyringNote =
    "No keyring answered, so the key is kept only until Tuftkins quits.";

class KeyringSecretStore final : public SecretStore {
public:
    KeyringSecretStore(std::string service, std::function<void(const std::string&)> log)
        : service_(QString::fromStdString(service)), log_(std::move(log))
    {
    }

    std::optional<std::string> key() const override
    {
        load();
        return key_;
    }
    std::optional<std::string> knownKey() const override { return key_; }
    std::optional<std::string> note() const override { return note_; }

    void setKey(const std::optional<std::string>& key) override
    {
        load();
        changed_ = true;
        key_ = key;
        if (note_) {
            // No keyring: this run only, which the user is told once.
            if (key)
                unavailable("store", noKeyringWhy_);
            return;
        }
        auto* remove = new QKeychain::DeletePasswordJob(service_);
        remove->setAutoDelete(true);
        remove->setInsecureFallback(false);
        remove->setKey(QString::fromLatin1(keyringAccount));
        const std::optional<QString> text = key ? std::optional<QString>(QString::fromStdString(*key)) : std::nullopt;
        QObject::connect(remove, &QKeychain::Job::finished, remove,
                         [this, alive = std::weak_ptr<bool>(alive_), remove, text] {
                             if (alive.expired())
                                 return;
                             const auto error = remove->error();
                             if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
                                 if (text)
                                     unavailable("store", remove->errorString());
                                 else
                                     cannotRemove(remove->errorString());
                                 return;
                             }
                             if (text)
                                 write(*text);
                         });
        remove->start();
    }

private:
    // The keyring is first asked when the key is first needed: a run that
    // never chats never talks to the Secret Service.
    void load() const
    {
        if (loading_)
            return;
        loading_ = true;
        auto* job = new QKeychain::ReadPasswordJob(service_);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(QString::fromLatin1(keyringAccount));
        // The store itself is not const: only its first look is made from a reader.
        auto* self = const_cast<KeyringSecretStore*>(this);
        QObject::connect(job, &QKeychain::Job::finished, job, [self, alive = std::weak_ptr<bool>(alive_), job] {
            if (alive.expired())
                return;
            if (job->error() == QKeychain::NoError) {
                if (!self->changed_)
                    self->key_ = job->textData().toStdString();
            } else if (job->error() != QKeychain::EntryNotFound) {
                // Nothing of the user's is lost yet: the note tells the chat
                // page, and a key set later says it cannot be kept.
                self->note_ = noKeyringNote;
                self->noKeyringWhy_ = job->errorString();
            }
        });
        job->start();
    }

    void write(const QString& text)
    {
        auto* job = new QKeychain::WritePasswordJob(service_);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(QString::fromLatin1(keyringAccount));
        job->setTextData(text);
        QObject::connect(job, &QKeychain::Job::finished, job, [this, alive = std::weak_ptr<bool>(alive_), job] {
            if (!alive.expired() && job->error() != QKeychain::NoError)
                unavailable("store", job->errorString());
        });
        job->start();
    }

    // The keyring's own words go to the log, once; the key never does.
    void unavailable(const char* what, const QString& why)
    {
        if (!told_ && log_)
            log_(std::string("tuftkins: could not ") + what + " the API key in the keyring (" + why.toStdString() +
                 "); it is kept for this run only.");
        told_ = true;
        note_ = noKeyringNote;
        noKeyringWhy_ = why;
    }

    // Removing is asked for when the user removes the key or keeps it in the
    // file: there is no key here to keep for this run, and one kept in the
    // file outlives it.
    void cannotRemove(const QString& why)
    {
        if (log_)
            log_("tuftkins: could not remove the API key from the keyring (" + why.toStdString() + ").");
        note_ = noKeyringNote;
        noKeyringWhy_ = why;
    }

    QString service_;
    std::function<void(const std::string&)> log_;
    std::optional<std::string> key_;
    std::optional<std::string> note_;
    // What the keyring said when it could not be reached.
    QString noKeyringWhy_;
    bool told_ = false;
    bool changed_ = false;
    mutable bool loading_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<SecretStore> makeKeyringSecretStore(const std::string& service,
                                                    std::function<void(const std::string&)> log)
{
    return std::make_unique<KeyringSecretStore>(service, std::move(log));
}
