#pragma once

#include <QString>
#include <QVariant>

namespace pixolt::test {

// Runs before the application object exists: gives the test process a
// private runtime folder (when none is set) and a private settings folder.
void PrepareEnvironment();

// The private settings folder of this test process.
QString SettingsDir();

// Empties the settings store.
void ClearSettings();

// Raw access to the store, as a user editing the file would have it.
void StoreRaw(const QString& name, const QVariant& value);
QVariant StoredRaw(const QString& name);
bool IsStored(const QString& name);

// A fresh empty folder under the test process's temporary folder.
QString MakeTempDir();

// The conformance and hostile images beside the project.
QString TestImagesDir();

} // namespace pixolt::test
