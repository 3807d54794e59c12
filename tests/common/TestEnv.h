#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace pixolt::test {

// Runs before the application object exists: gives the test process a
// private runtime folder (when none is set), a private settings folder and a
// private cache folder.
void PrepareEnvironment();

// Sets an environment variable (unsets it for a null value) for a scope and
// puts the old state back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    QByteArray old_;
};

// The private settings folder of this test process.
QString SettingsDir();

// The private cache folder ($XDG_CACHE_HOME) of this test process.
QString CacheDir();

// Empties the settings store.
void ClearSettings();

// Raw access to the store, as a user editing the file would have it (a
// settings key stands for its name).
void StoreRaw(QAnyStringView name, const QVariant& value);
QVariant StoredRaw(QAnyStringView name);
bool IsStored(QAnyStringView name);

// A file's bytes (empty when it cannot be read), and writing bytes to a
// file as a fixture (the test fails when the file cannot be made).
QByteArray Contents(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// A fresh empty folder under the test process's temporary folder.
QString MakeTempDir();

// The conformance and hostile images beside the project.
QString TestImagesDir();

// A file of that set by its path under TestImagesDir(). The test fails when
// the file is missing, so that a lost fixture never passes for a file that is
// refused, decodes to nothing or carries no information.
QString TestImage(const QString& relative);

// A fixture file's bytes; the test fails when the file cannot be read (an
// empty file is read as empty).
QByteArray FixtureBytes(const QString& path);

} // namespace pixolt::test
