// The core's job structs start at the settings' defaults, so that a job made
// without the settings dialog (the converter, the engine's own tests) is the
// job an untouched dialog makes. The constant ones are checked as the code
// compiles.

#include "convert/ConvertImage.h"
#include "settings/SettingsTable.h"

#include <gtest/gtest.h>

using namespace pixolt;

static_assert(EncoderSettings{}.jpegQuality == key::JPEG_Quality.def);
static_assert(EncoderSettings{}.tiffCompression == key::Compression_TIFF.def);
static_assert(SizeRules{}.shrinkOnly == key::ShrinkOnly.def);

TEST(CoreDefaults, JobAndNamingStartAtTheSettingsDefaults) {
    const JobParams job;
    EXPECT_EQ(job.autoOrient, key::AutoOrient.def);
    EXPECT_EQ(job.stripInfo, key::StripInfo.def);
    EXPECT_EQ(job.stripLocation, key::StripLocation.def);
    EXPECT_EQ(int(job.keepDates), key::KeepDates.def);

    const NamingOptions naming;
    EXPECT_EQ(naming.fileNameMode, key::FileName.def);
    EXPECT_EQ(naming.changeFileName, key::ChangeFileName.def);
    EXPECT_EQ(naming.replaceName, key::ReplaceName.def.toString());
    EXPECT_EQ(naming.nameText, key::NameFile.def.toString());
    EXPECT_EQ(naming.nameTemplate, key::NameTemplate.def.toString());
}
