// Reading a source's photo information must never take the conversion down:
// files of formats exiv2 does not read come back with none.

#include "TestEnv.h"

#include "imaging/PhotoInfo.h"

#include <gtest/gtest.h>

using namespace pixolt;

namespace {

class NoPhotoInfo : public testing::TestWithParam<const char*> {};

// exiv2's open of a stream answers these with no image at all (a crash of
// every GIF, ICO and BigTIFF conversion once).
TEST_P(NoPhotoInfo, ComesBackEmpty) {
    const QString path = test::TestImage(QString::fromLatin1(GetParam()));
    EXPECT_TRUE(ReadPhotoInfo(path, false).empty());
    EXPECT_TRUE(ReadPhotoInfo(path, true).empty());
}

INSTANTIATE_TEST_SUITE_P(
    UnreadFormats, NoPhotoInfo,
    testing::Values("gif/ok/pygif-depth2.gif", "ico/ok/image-rs-smile.ico",
                    "tiff/ok/image-tiff-BigTIFFLong.tif",
                    "bmp/bad/image-rs-bad-Bad_unusual_extend_buffer_usage.bmp"));

} // namespace
