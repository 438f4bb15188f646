#pragma once
// The two-factor sign-in of the local runner account: whether it is on, a set-up in progress (the
// key and its URI, the typed code), turning it off and replacing the backup codes. The runner keeps
// every piece of it; backup codes and the key live here only until shown. Main thread.
#include "Panes/PaneState.h"
#include "Settings/Connect/ConnReveal.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;

struct SecurityStatus
{
    bool enabled = false;
    std::optional<QDateTime> verifiedAt;
    PELORIN_JSON_READ_RECORD(SecurityStatus)
    static constexpr FieldTable fields {
        field("enabled", &SecurityStatus::enabled),
        field("verifiedAt", &SecurityStatus::verifiedAt, Wire::RunnerDate {}),
    };

    // What a verified code answers.
    struct Verified
    {
        std::optional<QDateTime> verifiedAt;
        PELORIN_JSON_READ_RECORD(Verified)
        static constexpr FieldTable fields { field(
            "verifiedAt", &Verified::verifiedAt, Wire::RunnerDate {}) };
    };
};

struct SecuritySetupReply
{
    std::optional<Outside> secret;
    std::optional<QString> qrCodeUrl;
    PELORIN_JSON_READ_RECORD(SecuritySetupReply)
    static constexpr FieldTable fields {
        field("secret", &SecuritySetupReply::secret),
        field("qrCodeUrl", &SecuritySetupReply::qrCodeUrl),
    };
};

struct SecurityCodes
{
    std::optional<QList<Outside>> codes;
    PELORIN_JSON_READ_RECORD(SecurityCodes)
    static constexpr FieldTable fields { field("codes", &SecurityCodes::codes) };
};

class SecurityModel : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        Outside secret;
        QString uri; // only drawn as a QR code
        friend bool operator==(const Setup &, const Setup &) = default;
    };

    static constexpr char backupCodesFile[] = "pelorin-backup-codes.txt";

    explicit SecurityModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    PaneState &state() const { return *m_state; }

    bool enabled() const { return m_enabled; }
    const std::optional<QDateTime> &verifiedAt() const { return m_verifiedAt; }
    const std::optional<Setup> &setup() const { return m_setup; }
    const QString &code() const { return m_code; }
    // Keeps the decimal digits of `typed` (any script's, as ASCII), at most six.
    void setCode(const QString &typed);
    const std::optional<ConnReveal> &reveal() const { return m_reveal; }
    void clearReveal();
    void cancelSetup();

    static QString normalizedCode(const QString &typed);
    // The key's row form in groups of four characters (as the user sees them), one space between:
    // a key of the runner's own shows its start, and Copy gives it whole.
    static QString grouped(const Outside &key);
    // The second line of the two-factor row.
    QString statusDetail() const;
    bool canVerify() const { return m_code.size() == 6 && m_state->busy().isEmpty(); }

    QCoro::Task<> load(CancellationToken cancel = {});
    QCoro::Task<> beginSetup();
    QCoro::Task<> verify();
    QCoro::Task<> generateBackupCodes(bool afterSetup);
    // Nothing on success; else the text the password sheet shows (taken out of the banner).
    QCoro::Task<std::optional<ShownText>> regenerateBackupCodes(QString password);
    QCoro::Task<std::optional<ShownText>> turnOff(QString password);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetchStatus(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> setupOperation(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> verifyOperation(RunnerClient client, CancellationToken cancel, QString code);
    QCoro::Task<PaneResult> codesOperation(
        RunnerClient client, CancellationToken cancel, std::optional<QString> password, bool afterSetup);
    QCoro::Task<PaneResult> disableOperation(RunnerClient client, CancellationToken cancel, QString password);
    ShownText takeFailure(const ShownText &fallback);
    PaneResult showCodes(const QList<Outside> &codes, bool afterSetup);

    AppModel &m_app;
    PaneState *m_state;
    bool m_enabled = false;
    std::optional<QDateTime> m_verifiedAt;
    std::optional<Setup> m_setup;
    QString m_code;
    std::optional<ConnReveal> m_reveal;
};

} // namespace Pelorin
