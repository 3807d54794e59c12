#include "TestEnv.h"

#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace pixolt::test {

namespace {
QString g_root;

QString MakeDtemp(const char* pattern) {
    std::string tmpl = std::string(QDir::tempPath().toStdString()) + "/" + pattern;
    char* p = mkdtemp(tmpl.data());
    if (!p) std::abort();
    return QString::fromStdString(tmpl);
}
} // namespace

void PrepareEnvironment() {
    g_root = MakeDtemp("pixolt-test-XXXXXX");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString run = g_root + "/run";
        QDir().mkpath(run);
        chmod(run.toLocal8Bit().constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    }
    const QString config = g_root + "/config";
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    // The list's thumbnails go to the desktop's shared cache: never the
    // user's in a test.
    const QString cache = g_root + "/cache";
    QDir().mkpath(cache);
    qputenv("XDG_CACHE_HOME", cache.toLocal8Bit());
    qputenv("HOME", g_root.toLocal8Bit());
    // A fresh settings file starts in the desktop's language: the tests are
    // written for a Russian one, whatever the machine that runs them says.
    // LC_ALL would outrank it, so its value moves to LANG, which keeps it for
    // everything else.
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) qputenv("LANG", all);
    qunsetenv("LC_ALL");
    qputenv("LC_MESSAGES", "ru_RU.UTF-8");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name), old_(qgetenv(name)) {
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_.isNull())
        qunsetenv(name_);
    else
        qputenv(name_, old_);
}

QString CacheDir() {
    return g_root + "/cache";
}

QString SettingsDir() {
    return g_root + "/config";
}

void ClearSettings() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::Organisation,
                SettingsStore::Application);
    s.clear();
    s.sync();
}

void StoreRaw(QAnyStringView name, const QVariant& value) {
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::Organisation,
                  SettingsStore::Application);
    raw.setValue(name, value);
    raw.sync();
}

QVariant StoredRaw(QAnyStringView name) {
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::Organisation,
                  SettingsStore::Application);
    return raw.value(name);
}

bool IsStored(QAnyStringView name) {
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::Organisation,
                  SettingsStore::Application);
    return raw.contains(name);
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QString MakeTempDir() {
    static int n = 0;
    const QString d = g_root + "/t" + QString::number(++n);
    QDir().mkpath(d);
    return d;
}

QString TestImagesDir() {
    return QStringLiteral(PIXOLT_TESTIMAGES);
}

QString TestImage(const QString& relative) {
    const QString path = TestImagesDir() + "/" + relative;
    if (!QFileInfo(path).isFile()) ADD_FAILURE() << "fixture missing: " << path.toStdString();
    return path;
}

QByteArray FixtureBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture cannot be read: " << path.toStdString();
        return {};
    }
    return f.readAll();
}

} // namespace pixolt::test
