#include "Platform/Fake/FakePlatform.h"
#include "App/AppDelegate.h"
#include "Foundation/L10n.h"
#include "Foundation/Log.h"
#include "LoopbackHttpServer.h"
#include "OverlayTestSupport.h"
#include "TessaryCore/UpdateManifest.h"
#include "Updates/UpdateChecker.h"
#include "Updates/UpdateSettings.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kind = tessary::UpdateStatus::Kind;

// Records what would have been opened in the browser.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~OpenedUrls() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

// The running build's own version, one step newer, and text edits on top.
QByteArray manifest(const QString& version, qint64 build,
                    const std::function<void(QJsonObject&)>& edit = {}) {
    QJsonObject object{
        {QStringLiteral("schemaVersion"), 1},
        {QStringLiteral("version"), version},
        {QStringLiteral("build"), build},
        {QStringLiteral("platform"), QStringLiteral("linux")},
        {QStringLiteral("architecture"), QString::fromStdString(UpdateChecker::releaseTarget().architecture)},
        {QStringLiteral("minimumSystemVersion"), QStringLiteral("2.17.0")},
        {QStringLiteral("downloadURL"), QStringLiteral("https://downloads.example.invalid/tessary.tar.gz")},
        {QStringLiteral("releaseNotes"), QStringLiteral("Faster captures.")},
        {QStringLiteral("fileSize"), 12345678},
    };
    if (edit) {
        edit(object);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray newer(const std::function<void(QJsonObject&)>& edit = {}) {
    return manifest(QStringLiteral("99.0.0"), 1, edit);
}

QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to) {
    return text.replace(from, to);
}

QString readLog(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        Log::setFilePath(m_logDir.filePath(QStringLiteral("test.log")));
    }
    void TearDown() override {
        Log::setFilePath(QString());
        QSettings().clear();
    }
    QStringList arguments(const QByteArray& path, bool checkNow = true) const {
        QStringList list{QStringLiteral("tessary"),
                         QStringLiteral("--dev-update-manifest-url=") + QString::fromUtf8(server.url(path))};
        if (checkNow) {
            list << QStringLiteral("--dev-check-updates-now");
        }
        return list;
    }
    static bool settled(const UpdateChecker& checker) {
        return !checker.isChecking() && checker.status().kind != Kind::checking;
    }
    QString log() const { return readLog(m_logDir.filePath(QStringLiteral("test.log"))); }

    QTemporaryDir m_logDir;
    LoopbackHttpServer server;
};

// The launch sequence with the two switches, against manifests a hostile or broken server might
// send: only a sound, newer release reaches the menu, the settings and the browser.
TEST_F(UpdateCheckerTest, LaunchCheckAnnouncesOnlySoundNewerReleases) {
    const QByteArray big(200 * 1024, ' ');
    const struct {
        const char* name;
        LoopbackHttpServer::Reply reply;
        Kind expected;
        const char* logged;
    } cases[] = {
        {"same version", {200, manifest(QStringLiteral(TESSARY_VERSION), 1)}, Kind::upToDate, "→ 已是最新"},
        {"older", {200, manifest(QStringLiteral("0.0.1"), 99)}, Kind::upToDate, "→ 已是最新"},
        {"needs a newer C library",
         {200, newer([](QJsonObject& o) {
              o[QStringLiteral("minimumSystemVersion")] = QStringLiteral("99.0.0");
          })},
         Kind::incompatible,
         "→ 有新版本但系统不够（要 99.0.0）"},
        {"404",
         {404, "nothing here"},
         Kind::noRelease,
         "检查更新：服务端还没有 tessary 的已发布版本（404）。"},
        {"500", {500, newer()}, Kind::failed, "检查更新失败（手动）：invalidResponse"},
        {"http download",
         {200, replaced(newer(), "https://downloads", "http://downloads")},
         Kind::failed,
         "检查更新失败（手动）：invalidManifest"},
        {"user info",
         {200, replaced(newer(), "https://downloads", "https://me:secret@downloads")},
         Kind::failed,
         "invalidManifest"},
        {"http mirror",
         {200, newer([](QJsonObject& o) {
              o[QStringLiteral("mirrorURL")] = QStringLiteral("http://m.invalid/t");
          })},
         Kind::failed,
         "invalidManifest"},
        {"200 KiB body", {200, replaced(newer(), "Faster captures.", big)}, Kind::failed, "invalidResponse"},
        {"declares 200 KiB", {200, newer(), {{"Content-Length", "204800"}}}, Kind::failed, "invalidResponse"},
        {"wrong platform",
         {200, newer([](QJsonObject& o) { o[QStringLiteral("platform")] = QStringLiteral("macos"); })},
         Kind::failed,
         "invalidManifest"},
        {"platform capitals",
         {200, newer([](QJsonObject& o) { o[QStringLiteral("platform")] = QStringLiteral("Linux"); })},
         Kind::failed,
         "invalidManifest"},
        {"wrong architecture",
         {200, newer([](QJsonObject& o) { o[QStringLiteral("architecture")] = QStringLiteral("riscv64"); })},
         Kind::failed,
         "invalidManifest"},
        {"schema 2",
         {200, newer([](QJsonObject& o) { o[QStringLiteral("schemaVersion")] = 2; })},
         Kind::failed,
         "invalidManifest"},
        {"version 1.2", {200, manifest(QStringLiteral("99.2"), 1)}, Kind::failed, "invalidManifest"},
        {"version 1.2.3.4", {200, manifest(QStringLiteral("99.2.3.4"), 1)}, Kind::failed, "invalidManifest"},
        {"version 01.2.3", {200, manifest(QStringLiteral("099.2.3"), 1)}, Kind::failed, "invalidManifest"},
        {"version +1.2.3", {200, manifest(QStringLiteral("+99.2.3"), 1)}, Kind::failed, "invalidManifest"},
        {"version overflow",
         {200, manifest(QStringLiteral("99999999999999999999.0.0"), 1)},
         Kind::failed,
         "invalidManifest"},
        {"build overflow",
         {200, replaced(newer(), "\"build\":1", "\"build\":99999999999999999999")},
         Kind::failed,
         "invalidManifest"},
        {"build 0", {200, manifest(QStringLiteral("99.0.0"), 0)}, Kind::failed, "invalidManifest"},
        {"notes 20001",
         {200, newer([](QJsonObject& o) {
              o[QStringLiteral("releaseNotes")] = QString(20001, QLatin1Char('n'));
          })},
         Kind::failed,
         "invalidManifest"},
        {"not json", {200, "<html>"}, Kind::failed, "invalidManifest"},
        {"redirect to http",
         {302, "", {{"Location", "http://downloads.example.invalid/m.json"}}},
         Kind::failed,
         "invalidResponse"},
        {"redirect to another host",
         {302, "", {{"Location", "http://192.0.2.1/m.json"}}},
         Kind::failed,
         "invalidResponse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().clear();
        const QByteArray path = "/" + QByteArray(c.name).replace(' ', '-') + ".json";
        server.route(path, c.reply);
        OpenedUrls opened;
        UpdateChecker checker(arguments(path), QString());
        FakePlatform platform;
        AppDelegate delegate(arguments(path), platform, checker);
        delegate.applicationDidFinishLaunching();
        ASSERT_TRUE(OverlayTest::spinUntil([&] { return settled(checker); }, 10000));

        EXPECT_EQ(checker.status().kind, c.expected);
        EXPECT_TRUE(log().contains(QString::fromUtf8(c.logged))) << log().toStdString();
        EXPECT_FALSE(UpdateSettings::availableRelease());
        EXPECT_EQ(UpdateSettings::lastSuccessfulCheck().has_value(), c.expected == Kind::upToDate ||
                                                                         c.expected == Kind::incompatible ||
                                                                         c.expected == Kind::noRelease);
        ASSERT_TRUE(delegate.updateMenuItem());
        EXPECT_FALSE(delegate.updateMenuItem()->isVisible());
        delegate.openUpdateDownload();
        EXPECT_TRUE(opened.urls.isEmpty());
        EXPECT_EQ(server.requests().last().path, path);
    }
    // Every check was one plain request for JSON.
    for (const auto& request : server.requests()) {
        EXPECT_TRUE(request.head.contains("Accept: application/json")) << request.head.toStdString();
        EXPECT_TRUE(request.head.contains("Cache-Control: no-cache"));
        EXPECT_FALSE(request.head.contains("Cookie"));
    }
}

TEST_F(UpdateCheckerTest, NewerReleaseReachesTheMenuSettingsAndBrowserAndSurvivesARestart) {
    const QByteArray body = newer();
    server.route("/m.json", {200, body});
    OpenedUrls opened;
    {
        UpdateChecker checker(arguments("/m.json"), QString());
        FakePlatform platform;
        AppDelegate delegate(arguments("/m.json"), platform, checker);
        int changes = 0;
        QObject::connect(&checker, &UpdateChecker::didChange, [&] { ++changes; });
        delegate.applicationDidFinishLaunching();
        checker.check(true); // while the launch check runs: no second request
        ASSERT_TRUE(OverlayTest::spinUntil([&] { return settled(checker); }, 10000));
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_EQ(changes, 2); // checking, then available

        ASSERT_EQ(checker.status().kind, Kind::available);
        EXPECT_TRUE(log().contains(QStringLiteral("检查更新：本机 ") + QStringLiteral(TESSARY_VERSION) +
                                   QStringLiteral("（1），服务端最新 99.0.0（1）→ 有新版本 99.0.0（1）")));
        QAction* item = delegate.updateMenuItem();
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->text().contains(QStringLiteral("99.0.0"))) << item->text().toStdString();
        EXPECT_TRUE(UpdateChecker::text(checker.status()).contains(QStringLiteral("99.0.0")));

        const auto stored = UpdateSettings::availableRelease();
        ASSERT_TRUE(stored);
        EXPECT_EQ(tessary::UpdateManifest::decode(*stored),
                  tessary::UpdateManifest::decode(body.toStdString()));
        ASSERT_TRUE(UpdateSettings::lastSuccessfulCheck());
        EXPECT_LE(UpdateSettings::lastSuccessfulCheck()->secsTo(QDateTime::currentDateTimeUtc()), 60);

        item->trigger();
        ASSERT_EQ(opened.urls.size(), 1);
        EXPECT_EQ(opened.urls.first(),
                  QUrl(QStringLiteral("https://downloads.example.invalid/tessary.tar.gz")));
    }
    // A restart shows the stored release at once, without asking the server.
    UpdateChecker restarted(arguments("/m.json", false), QString());
    EXPECT_EQ(restarted.status().kind, Kind::available);
    EXPECT_EQ(server.requests().size(), 1);

    // Once the server says there is nothing, the stored release goes.
    server.route("/m.json", {404, ""});
    restarted.check(true);
    ASSERT_TRUE(OverlayTest::spinUntil([&] { return settled(restarted); }, 10000));
    EXPECT_EQ(restarted.status().kind, Kind::noRelease);
    EXPECT_FALSE(UpdateSettings::availableRelease());
}

TEST_F(UpdateCheckerTest, StoredReleaseNoLongerNewerIsDropped) {
    UpdateSettings::setAvailableRelease(manifest(QStringLiteral("0.0.1"), 1).toStdString());
    UpdateChecker checker(arguments("/unused.json", false), QString());
    EXPECT_EQ(checker.status().kind, Kind::idle);
    EXPECT_FALSE(UpdateSettings::availableRelease());

    UpdateSettings::setAvailableRelease(
        replaced(newer(), "https://downloads", "http://downloads").toStdString());
    UpdateChecker hostile(arguments("/unused.json", false), QString());
    EXPECT_EQ(hostile.status().kind, Kind::idle);
    EXPECT_FALSE(UpdateSettings::availableRelease());
}

TEST_F(UpdateCheckerTest, EndlessBodyIsCutOffAtTheCap) {
    LoopbackHttpServer::Reply endless;
    endless.endless = true;
    server.route("/endless.json", endless);
    UpdateChecker checker(arguments("/endless.json"), QString());
    checker.check(true);
    ASSERT_TRUE(OverlayTest::spinUntil([&] { return settled(checker); }, 15000));
    EXPECT_EQ(checker.status().kind, Kind::failed);
    EXPECT_TRUE(log().contains(QStringLiteral("检查更新失败（手动）：invalidResponse")));
    // Refused while arriving, not after the whole body: a few socket buffers past 128 KiB at most.
    EXPECT_LT(server.endlessBytesSent(), 8 << 20);
}

TEST_F(UpdateCheckerTest, UnconfiguredAndUnreachableCheckers) {
    // The packaged default: no URL, so nothing is fetched.
    UpdateChecker unconfigured(QStringList{QStringLiteral("tessary")}, QString());
    EXPECT_EQ(unconfigured.status().kind, Kind::notConfigured);
    unconfigured.check(true);
    ASSERT_TRUE(OverlayTest::spinUntil([&] { return settled(unconfigured); }, 5000));
    EXPECT_EQ(unconfigured.status().kind, Kind::notConfigured);
    EXPECT_TRUE(log().contains(QStringLiteral("检查更新失败（手动）：notConfigured")));

    // Plain http elsewhere than this machine is refused before any connection.
    UpdateChecker insecure(QStringList{QStringLiteral("tessary"),
                                       QStringLiteral("--dev-update-manifest-url=http://192.0.2.1/m.json")},
                           QString());
    insecure.check(true);
    ASSERT_TRUE(OverlayTest::spinUntil([&] { return settled(insecure); }, 5000));
    EXPECT_EQ(insecure.status().kind, Kind::failed);
    EXPECT_TRUE(log().contains(QStringLiteral("验收：更新清单地址临时改为 http://192.0.2.1/m.json")));

    // Nobody listening: offline for a manual check.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateChecker offline(
        QStringList{QStringLiteral("tessary"), QStringLiteral("--dev-update-manifest-url=http://127.0.0.1:") +
                                                   QString::number(port) + QStringLiteral("/m.json")},
        QString());
    offline.check(true);
    ASSERT_TRUE(OverlayTest::spinUntil([&] { return settled(offline); }, 10000));
    EXPECT_EQ(offline.status().kind, Kind::offline);
    EXPECT_FALSE(UpdateSettings::lastSuccessfulCheck());
}

// The automatic check waits 10 s after start; when it finds no network the status shown before stays.
TEST_F(UpdateCheckerTest, AutomaticCheckWaitsAndKeepsTheStatusWhenOffline) {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateChecker checker(
        QStringList{QStringLiteral("tessary"), QStringLiteral("--dev-update-manifest-url=http://127.0.0.1:") +
                                                   QString::number(port) + QStringLiteral("/m.json")},
        QString());
    int changes = 0;
    QObject::connect(&checker, &UpdateChecker::didChange, [&] { ++changes; });
    checker.start();
    QElapsedTimer sinceStart;
    sinceStart.start();
    ASSERT_TRUE(OverlayTest::spinUntil([&] { return changes > 0; }, 15000));
    EXPECT_GE(sinceStart.elapsed(), 10000);
    ASSERT_TRUE(OverlayTest::spinUntil([&] { return changes == 2 && settled(checker); }, 5000));
    EXPECT_EQ(checker.status().kind, Kind::idle);
    EXPECT_TRUE(log().contains(QStringLiteral("检查更新失败（自动）：")));
}

TEST_F(UpdateCheckerTest, StatusTextsExistInEveryLanguage) {
    tessary::UpdateManifest m = *tessary::UpdateManifest::decode(newer().toStdString());
    const tessary::UpdateStatus statuses[] = {
        {Kind::available, m},
        {Kind::incompatible, m},
        tessary::UpdateStatus::of(Kind::idle),
        tessary::UpdateStatus::of(Kind::checking),
        tessary::UpdateStatus::of(Kind::upToDate),
        tessary::UpdateStatus::of(Kind::noRelease),
        tessary::UpdateStatus::of(Kind::offline),
        tessary::UpdateStatus::of(Kind::failed),
        tessary::UpdateStatus::of(Kind::notConfigured),
    };
    for (const L10n::Language language : L10n::allLanguages()) {
        for (const auto& status : statuses) {
            const QString key = QString::fromStdString(status.displayKey());
            EXPECT_NE(L10n::text(language, key), key) << L10n::rawValue(language).toStdString();
        }
        for (const char* key :
             {"update.versionWithSize", "update.version.current", "update.version.unknown"}) {
            EXPECT_NE(L10n::text(language, QString::fromLatin1(key)), QString::fromLatin1(key));
        }
    }
    const QString available = UpdateChecker::text({Kind::available, m});
    EXPECT_TRUE(available.contains(QStringLiteral("99.0.0")) && available.contains(QStringLiteral("12.3")))
        << available.toStdString();
    const QString incompatible = UpdateChecker::text({Kind::incompatible, m});
    EXPECT_TRUE(incompatible.contains(QStringLiteral("2.17.0"))) << incompatible.toStdString();
    UpdateChecker checker(arguments("/unused.json", false), QString());
    EXPECT_TRUE(checker.currentVersionText().contains(QStringLiteral(TESSARY_VERSION)));
}

} // namespace

#include "UpdateCheckerTests.moc"
