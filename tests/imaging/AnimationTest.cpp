// Animated GIF and WebP: frames composed by their disposal and blend rules
// (GIF files written here with giflib, frame by frame; WebP through
// libwebp's own animation encoder and decoder), delays and loop counts,
// the frame limit, files cut short, and both animation writers read back.

#include "imaging/Animation.h"

#include <QBuffer>
#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <string>
#include <vector>

using namespace pixolt;

namespace {

// One frame of a GIF written here: its rectangle, its indices, and what its
// graphic control block says.
struct GifFrame {
    QRect rect;
    std::vector<GifPixelType> indices; // empty: all `fill`
    int fill = 0;
    int disposal = DISPOSAL_UNSPECIFIED;
    int delayCs = 10;
    int transparent = NO_TRANSPARENT_COLOR;
};

// The palette of the files written here: black, red, green, blue.
const QRgb kColours[4] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

int WriteTo(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

QByteArray MakeGif(QSize screen, const std::vector<GifFrame>& frames, int repeats = -1) {
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteTo, &error);
    EGifSetGifVersion(gif, true);
    GifColorType colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = {GifByteType(qRed(kColours[i])), GifByteType(qGreen(kColours[i])),
                      GifByteType(qBlue(kColours[i]))};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EXPECT_EQ(EGifPutScreenDesc(gif, screen.width(), screen.height(), 2, 0, map), GIF_OK);
    GifFreeMapObject(map);
    if (repeats >= 0) {
        const GifByteType loop[3] = {1, GifByteType(repeats & 0xFF), GifByteType(repeats >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const GifFrame& f : frames) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = f.disposal;
        gcb.DelayTime = f.delayCs;
        gcb.TransparentColor = f.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
        EGifPutImageDesc(gif, f.rect.left(), f.rect.top(), f.rect.width(), f.rect.height(), false,
                         nullptr);
        std::vector<GifPixelType> pixels = f.indices;
        if (pixels.empty()) pixels.assign(size_t(f.rect.width()) * f.rect.height(), f.fill);
        for (int y = 0; y < f.rect.height(); ++y)
            EGifPutLine(gif, pixels.data() + size_t(y) * f.rect.width(), f.rect.width());
    }
    EGifCloseFile(gif, &error);
    return bytes;
}

struct Decoded {
    AnimationInfo info;
    std::vector<AnimationFrame> frames;
};

Decoded Decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Decoded d;
    d.info = DecodeAnimation(buffer, [&](const AnimationFrame& f) {
        d.frames.push_back({f.image.convertToFormat(QImage::Format_ARGB32), f.delayMs});
        return true;
    });
    return d;
}

AnimationInfo Info(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadAnimationInfo(buffer);
}

// A picture drawn by rectangles: `base` everywhere, then each (rect, colour).
QImage Picture(QSize size, QRgb base, std::initializer_list<std::pair<QRect, QRgb>> parts = {}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(base);
    for (const auto& [rect, colour] : parts)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                image.setPixel(x, y, colour);
    return image;
}

// Pixels compared as shown: every fully transparent pixel is the same. With
// a tolerance, the colour channels' mean difference is held to it (lossy
// coding and dithering move single pixels far); without, every pixel is
// exact.
void ExpectSame(const QImage& actual, const QImage& expected, int tolerance, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    qint64 sum = 0, count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = e.pixel(x, y);
            if (qAlpha(p) == 0 && qAlpha(q) == 0) continue;
            ASSERT_EQ(qAlpha(p), qAlpha(q)) << what << " at " << x << "," << y;
            const int dr = std::abs(qRed(p) - qRed(q)), dg = std::abs(qGreen(p) - qGreen(q)),
                      db = std::abs(qBlue(p) - qBlue(q));
            worst = std::max({worst, dr, dg, db});
            sum += dr + dg + db;
            count += 3;
        }
    if (tolerance == 0)
        EXPECT_EQ(worst, 0) << what;
    else
        EXPECT_LE(double(sum) / std::max<qint64>(count, 1), tolerance) << what;
}

constexpr QRgb kClear = 0;

TEST(AnimationTest, GifFramesAreComposedByTheirDisposal) {
    const QSize screen(8, 8);
    std::vector<GifPixelType> withHole(16, 2);
    withHole[0] = 3; // the transparent index: the red below shows through
    const QByteArray gif = MakeGif(screen,
                                   {
                                       {QRect(0, 0, 8, 8), {}, 1, DISPOSE_DO_NOT, 10},
                                       {QRect(2, 2, 4, 4), withHole, 0, DISPOSE_BACKGROUND, 0, 3},
                                       {QRect(0, 0, 2, 2), {}, 0, DISPOSE_PREVIOUS, 5},
                                       // Reaches beyond the canvas: the part inside is drawn.
                                       {QRect(6, 6, 4, 4), {}, 2, DISPOSE_DO_NOT, 1},
                                       // Wholly outside: the frame shows the canvas as it is.
                                       {QRect(20, 20, 2, 2), {}, 3, DISPOSE_DO_NOT, 200},
                                   },
                                   2);
    const Decoded d = Decode(gif);
    ASSERT_FALSE(d.info.error.failed()) << d.info.error.detail.toStdString();
    ASSERT_EQ(d.frames.size(), 5u);
    EXPECT_EQ(d.info.frames, 5);
    EXPECT_EQ(d.info.loopCount, 3); // repeated twice after the first showing
    EXPECT_FALSE(d.info.truncated);

    const QRgb red = kColours[1], green = kColours[2], black = kColours[0];
    const QImage first = Picture(screen, red);
    const QImage second =
        Picture(screen, red, {{QRect(2, 2, 4, 4), green}, {QRect(2, 2, 1, 1), red}});
    // The second frame's rectangle cleared, the previous-disposed square drawn.
    const QImage third =
        Picture(screen, red, {{QRect(2, 2, 4, 4), kClear}, {QRect(0, 0, 2, 2), black}});
    // The third frame undone, the corner drawn.
    const QImage fourth =
        Picture(screen, red, {{QRect(2, 2, 4, 4), kClear}, {QRect(6, 6, 2, 2), green}});
    const QImage expected[] = {first, second, third, fourth, fourth};
    for (int i = 0; i < 5; ++i)
        ExpectSame(d.frames[i].image, expected[i], 0, ("frame " + std::to_string(i)).c_str());
    // Under 20 ms counts as 100 ms, as browsers show it.
    const int delays[] = {100, 100, 50, 100, 2000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.frames[i].delayMs, delays[i]) << i;
    EXPECT_EQ(d.info.durationMs, 2350);

    const AnimationInfo counted = Info(gif);
    EXPECT_EQ(counted.frames, 5);
    EXPECT_EQ(counted.durationMs, 2350);
    EXPECT_EQ(counted.loopCount, 3);
}

TEST(AnimationTest, DelaysUnderTwentyMillisecondsCountAsAHundred) {
    const std::pair<int, int> cases[] = {{0, 100}, {10, 100}, {19, 100},
                                         {20, 20}, {70, 70},  {100000, 100000}};
    for (const auto& [given, shown] : cases)
        EXPECT_EQ(NormalizedDelay(given), shown) << given;
}

TEST(AnimationTest, LoopCountsAsPlays) {
    const GifFrame frame{QRect(0, 0, 2, 2), {}, 1};
    // No looping block plays once; 0 repeats forever; n repeats n times more.
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 0}, {1, 2}, {4, 5}};
    for (const auto& [repeats, plays] : cases) {
        EXPECT_EQ(Info(MakeGif(QSize(2, 2), {frame, frame}, repeats)).loopCount, plays) << repeats;
    }
}

TEST(AnimationTest, FramesBeyondTheLimitAreRefusedBeforeDecoding) {
    // Five 1 x 1 frames on a 10000 x 10000 canvas: 500 million pixels shown.
    const GifFrame dot{QRect(0, 0, 1, 1), {}, 1};
    const QByteArray gif = MakeGif(QSize(10000, 10000), {dot, dot, dot, dot, dot});
    const AnimationInfo info = Info(gif);
    EXPECT_TRUE(info.overLimit);
    EXPECT_EQ(info.error.kind, DecodeErrorKind::TooLarge);
    int handed = 0;
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    const AnimationInfo decoded = DecodeAnimation(buffer, [&](const AnimationFrame&) {
        ++handed;
        return true;
    });
    EXPECT_TRUE(decoded.overLimit);
    EXPECT_EQ(handed, 0);
    // Four frames are within it.
    EXPECT_FALSE(Info(MakeGif(QSize(10000, 10000), {dot, dot, dot, dot})).error.failed());
}

// Frames of a few colours that change in parts, clear pixels the frame
// before showed, repeat, and draw where everything was clear.
Animation FewColourAnimation() {
    const QSize size(24, 16);
    const QRgb red = qRgb(200, 10, 10), blue = qRgb(10, 10, 200), white = qRgb(255, 255, 255);
    Animation a;
    a.loopCount = 0;
    a.palette = true;
    a.frames = {
        {Picture(size, white, {{QRect(2, 2, 6, 6), red}}), 100},
        {Picture(size, white, {{QRect(4, 3, 6, 6), red}}), 40},
        {Picture(size, white, {{QRect(4, 3, 6, 6), red}}), 40},
        {Picture(size, kClear, {{QRect(10, 5, 8, 8), blue}}), 250},
        {Picture(size, kClear, {{QRect(11, 5, 8, 8), blue}, {QRect(0, 0, 3, 3), red}}), 60},
        {Picture(size, white), 100},
    };
    return a;
}

// Many colours: a gradient that moves.
Animation GradientAnimation(int frames) {
    Animation a;
    a.loopCount = 7;
    for (int i = 0; i < frames; ++i) {
        QImage image(64, 48, QImage::Format_ARGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, qRgb(std::min(255, x * 4 + i * 8), y * 5, (x + y) * 2 + i));
        a.frames.push_back({image, 30 + 10 * i});
    }
    return a;
}

void ExpectAnimation(const Decoded& d, const Animation& a, int tolerance, const char* what) {
    ASSERT_FALSE(d.info.error.failed()) << what << ": " << d.info.error.detail.toStdString();
    ASSERT_EQ(d.frames.size(), a.frames.size()) << what;
    EXPECT_EQ(d.info.loopCount, a.loopCount) << what;
    for (size_t i = 0; i < a.frames.size(); ++i) {
        EXPECT_EQ(d.frames[i].delayMs, a.frames[i].delayMs) << what << " frame " << i;
        ExpectSame(d.frames[i].image, a.frames[i].image, tolerance,
                   (std::string(what) + " frame " + std::to_string(i)).c_str());
    }
}

TEST(AnimationTest, GifAnimationsComeBackAsWritten) {
    QString error;
    const Animation few = FewColourAnimation();
    const QByteArray exact = EncodeGifAnimation(few, &error);
    ASSERT_FALSE(exact.isEmpty()) << error.toStdString();
    ExpectAnimation(Decode(exact), few, 0, "few colours");

    // Frames of few colours each, many together: a table per frame or one
    // quantized, whichever is smaller; close either way.
    Animation each;
    each.loopCount = 2;
    for (int i = 0; i < 4; ++i) {
        QImage image(32, 32, QImage::Format_ARGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                image.setPixel(x, y, qRgb(i * 60 + (x / 4), y / 4 * 30, 100));
        each.frames.push_back({image, 80});
    }
    const QByteArray perFrame = EncodeGifAnimation(each, &error);
    ASSERT_FALSE(perFrame.isEmpty()) << error.toStdString();
    ExpectAnimation(Decode(perFrame), each, 4, "few colours a frame");

    const Animation many = GradientAnimation(5);
    const QByteArray quantized = EncodeGifAnimation(many, &error);
    ASSERT_FALSE(quantized.isEmpty()) << error.toStdString();
    ExpectAnimation(Decode(quantized), many, 8, "many colours");
}

TEST(AnimationTest, WebpAnimationsComeBackAsWritten) {
    QString error;
    WebpAnimMode used = WebpAnimMode::Lossy;
    // libwebp's encoder crops and blends the frames; its decoder composes
    // them. A frame the same as the one before is merged into it, its delay
    // added.
    const Animation few = FewColourAnimation();
    const QByteArray lossless = EncodeWebpAnimation(few, 80, &error, &used);
    ASSERT_FALSE(lossless.isEmpty()) << error.toStdString();
    EXPECT_EQ(used, WebpAnimMode::Lossless);
    Animation merged = few;
    merged.frames[1].delayMs += merged.frames[2].delayMs;
    merged.frames.erase(merged.frames.begin() + 2);
    ExpectAnimation(Decode(lossless), merged, 0, "lossless");

    const Animation many = GradientAnimation(4);
    const QByteArray lossy = EncodeWebpAnimation(many, 90, &error, &used);
    ASSERT_FALSE(lossy.isEmpty()) << error.toStdString();
    EXPECT_EQ(used, WebpAnimMode::Lossy);
    ExpectAnimation(Decode(lossy), many, 12, "lossy");
    EXPECT_EQ(Info(lossy).frames, 4);
    EXPECT_EQ(Info(lossy).durationMs, 30 + 40 + 50 + 60);
}

TEST(AnimationTest, LossyWebpFramesAreLaidOverTheOnesBefore) {
    // Each lossy frame is the rectangle that changed, replacing what is
    // under it, or blended see-through over it where most of it stayed the
    // same: a gradient (many colours, so lossy) with changes far apart,
    // a frame the same as the one before (merged), a frame that turns part
    // of the picture transparent (replaced, not blended) and one that
    // paints over it again.
    const Animation base = GradientAnimation(1);
    const QImage g = base.frames[0].image;
    auto with = [&](std::initializer_list<std::pair<QRect, QRgb>> parts) {
        QImage image = g.convertToFormat(QImage::Format_ARGB32);
        for (const auto& [rect, colour] : parts)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    image.setPixel(x, y, colour);
        return image;
    };
    const QRgb red = qRgb(220, 20, 20), yellow = qRgb(240, 230, 20);
    Animation a;
    a.loopCount = 3;
    a.frames = {
        {with({}), 50},
        {with({{QRect(1, 1, 4, 4), red}, {QRect(58, 42, 4, 4), red}}), 60},
        {with({{QRect(1, 1, 4, 4), yellow}, {QRect(58, 42, 4, 4), yellow}}), 70},
        {with({{QRect(1, 1, 4, 4), yellow}, {QRect(58, 42, 4, 4), yellow}}), 80},
        {with({{QRect(20, 10, 16, 12), kClear}}), 90},
        {with({{QRect(21, 11, 8, 8), red}}), 100},
    };
    QString error;
    WebpAnimMode used = WebpAnimMode::Lossless;
    const QByteArray webp = EncodeWebpAnimation(a, 90, &error, &used);
    ASSERT_FALSE(webp.isEmpty()) << error.toStdString();
    EXPECT_EQ(used, WebpAnimMode::Lossy);
    Animation merged = a;
    merged.frames[2].delayMs += merged.frames[3].delayMs;
    merged.frames.erase(merged.frames.begin() + 3);
    ExpectAnimation(Decode(webp), merged, 16, "lossy over the frame before");
}

TEST(AnimationTest, AWebpAnimationIsTheSameOnAnyNumberOfThreads) {
    // Both encodes of an animation its first frame cannot decide, and the
    // others: the same bytes with no pool, a pool of eight idle threads
    // (the second encode goes there) and a pool whose one thread is busy
    // (it runs after the first, here).
    std::vector<Animation> animations = {FewColourAnimation(), GradientAnimation(3)};
    // Few colours, steps across, a one-level noise over the top half: its
    // first frame comes out lossless at about 0.9 of its lossy size.
    Animation close;
    close.palette = true;
    for (int i = 0; i < 3; ++i) {
        QImage image(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int noise = y < 32 ? int((x * 13 + y * 7 + i) * 2654435761u >> 31) : 0;
                const int v = x / 4 * 16 + noise;
                image.setPixel(x, y, qRgb(v, 255 - v, y / 4 * 16));
            }
        close.frames.push_back({image, 100});
    }
    animations.push_back(close);
    QThreadPool eight;
    eight.setMaxThreadCount(8);
    QThreadPool one;
    one.setMaxThreadCount(1);
    for (size_t k = 0; k < animations.size(); ++k) {
        QString error;
        const QByteArray alone = EncodeWebpAnimation(animations[k], 80, &error);
        ASSERT_FALSE(alone.isEmpty()) << k << error.toStdString();
        EXPECT_EQ(EncodeWebpAnimation(animations[k], 80, &error, nullptr, &eight), alone) << k;
        QSemaphore hold;
        QSemaphore started;
        one.start([&] {
            started.release();
            hold.acquire();
        });
        started.acquire();
        EXPECT_EQ(EncodeWebpAnimation(animations[k], 80, &error, nullptr, &one), alone) << k;
        hold.release();
        one.waitForDone();
    }
}

TEST(AnimationTest, ACutFileKeepsItsWholeFrames) {
    QString error;
    const Animation many = GradientAnimation(4);
    const QByteArray gif = EncodeGifAnimation(many, &error);
    const QByteArray webp = EncodeWebpAnimation(many, 90, &error);
    for (const auto& [name, file] : {std::pair{"GIF", gif}, std::pair{"WebP", webp}}) {
        // Cut inside the last frame's data.
        const QByteArray cut = file.left(file.size() - 40);
        const AnimationInfo info = Info(cut);
        EXPECT_EQ(info.frames, 3) << name;
        EXPECT_TRUE(info.truncated) << name;
        const Decoded d = Decode(cut);
        EXPECT_FALSE(d.info.error.failed()) << name << d.info.error.detail.toStdString();
        EXPECT_TRUE(d.info.truncated) << name;
        ASSERT_EQ(d.frames.size(), 3u) << name;
        ExpectSame(d.frames[2].image, many.frames[2].image, 12, name);
        // Cut inside the first frame: nothing whole, an error.
        const QByteArray early = file.left(file.size() / 8);
        EXPECT_TRUE(Decode(early).info.error.failed()) << name;
    }
}

} // namespace

// The frames our decoders give, against frames made from the libraries' own
// reading of the same files: giflib's records (DGifSlurp) composed here by
// the GIF rules, and libwebp's WebPAnimDecoder.

namespace {

int ReadFrom(GifFileType* gif, GifByteType* data, int length) {
    auto* buffer = static_cast<QBuffer*>(gif->UserData);
    return int(buffer->read(reinterpret_cast<char*>(data), length));
}

// Frames composed from giflib's records: the canvas starts transparent; a
// frame draws its pixels but those of its transparent index; then it is
// disposed: to the background (transparent) over its rectangle, or back to
// the canvas before it.
std::vector<QImage> GiflibFrames(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType* gif = DGifOpen(&buffer, ReadFrom, &error);
    std::vector<QImage> frames;
    if (!gif) return frames;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    QImage canvas(gif->SWidth, gif->SHeight, QImage::Format_ARGB32);
    canvas.fill(kClear);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const QRect rect(image.ImageDesc.Left, image.ImageDesc.Top, image.ImageDesc.Width,
                         image.ImageDesc.Height);
        const QImage before = canvas;
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x) {
                const int index = image.RasterBits[y * rect.width() + x];
                if (index == gcb.TransparentColor ||
                    !canvas.rect().contains(rect.left() + x, rect.top() + y))
                    continue;
                const GifColorType c = map->Colors[index];
                canvas.setPixel(rect.left() + x, rect.top() + y, qRgb(c.Red, c.Green, c.Blue));
            }
        frames.push_back(canvas);
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    if (canvas.rect().contains(x, y)) canvas.setPixel(x, y, kClear);
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

// One ANMF frame of a WebP written here: its picture (coded without loss),
// where it stands, and its blend and dispose.
struct WebpFrame {
    QImage image;
    QPoint at;
    bool blend = true;
    bool disposeToBackground = false;
    int delayMs = 100;
};

QByteArray MakeWebp(QSize canvas, const std::vector<WebpFrame>& frames, QRgb background = 0) {
    WebPMux* mux = WebPMuxNew();
    for (const WebpFrame& f : frames) {
        const QImage rgba = f.image.convertToFormat(QImage::Format_RGBA8888);
        WebPConfig config;
        WebPConfigInit(&config);
        config.lossless = 1;
        config.exact = 1; // transparent pixels keep their colour: nothing to guess
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.width = rgba.width();
        picture.height = rgba.height();
        picture.use_argb = 1;
        WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine()));
        WebPMemoryWriter writer;
        WebPMemoryWriterInit(&writer);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &writer;
        EXPECT_TRUE(WebPEncode(&config, &picture));
        WebPPictureFree(&picture);
        WebPMuxFrameInfo info{};
        info.bitstream = {writer.mem, writer.size};
        info.x_offset = f.at.x();
        info.y_offset = f.at.y();
        info.duration = f.delayMs;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method =
            f.disposeToBackground ? WEBP_MUX_DISPOSE_BACKGROUND : WEBP_MUX_DISPOSE_NONE;
        info.blend_method = f.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
        EXPECT_EQ(WebPMuxPushFrame(mux, &info, 1), WEBP_MUX_OK);
        WebPMemoryWriterClear(&writer);
    }
    WebPMuxAnimParams params{background, 0};
    EXPECT_EQ(WebPMuxSetAnimationParams(mux, &params), WEBP_MUX_OK);
    EXPECT_EQ(WebPMuxSetCanvasSize(mux, canvas.width(), canvas.height()), WEBP_MUX_OK);
    WebPData data;
    WebPDataInit(&data);
    EXPECT_EQ(WebPMuxAssemble(mux, &data), WEBP_MUX_OK);
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPMuxDelete(mux);
    return bytes;
}

std::vector<QImage> LibwebpFrames(const QByteArray& bytes) {
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    std::vector<QImage> frames;
    if (!decoder) return frames;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    uint8_t* pixels = nullptr;
    int timestamp = 0;
    while (WebPAnimDecoderGetNext(decoder, &pixels, &timestamp))
        frames.push_back(
            QImage(pixels, int(info.canvas_width), int(info.canvas_height), QImage::Format_RGBA8888)
                .convertToFormat(QImage::Format_ARGB32));
    WebPAnimDecoderDelete(decoder);
    return frames;
}

void ExpectFrames(const Decoded& ours, const std::vector<QImage>& theirs, int tolerance,
                  const char* what) {
    EXPECT_FALSE(ours.info.error.failed()) << what << ours.info.error.detail.toStdString();
    ASSERT_EQ(ours.frames.size(), theirs.size()) << what;
    for (size_t i = 0; i < theirs.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ExpectSame(ours.frames[i].image, theirs[i], tolerance, what);
    }
}

} // namespace

TEST(AnimationTest, GifFramesAreTheFramesOfGiflibsRecords) {
    const QSize screen(12, 10);
    // A frame of indices drawn from a pattern: every colour, one of them
    // the transparent index where the frame says so.
    auto pattern = [](QRect r, int shift) {
        std::vector<GifPixelType> v(size_t(r.width()) * r.height());
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = GifPixelType((k / 3 + shift) % 4);
        return v;
    };
    const struct {
        const char* what;
        std::vector<GifFrame> frames;
    } cases[] = {
        {"partial frames over what stays",
         {{QRect(0, 0, 12, 10), {}, 1, DISPOSE_DO_NOT},
          {QRect(2, 3, 5, 4), pattern(QRect(2, 3, 5, 4), 0), 0, DISPOSE_DO_NOT},
          {QRect(6, 1, 6, 9), pattern(QRect(6, 1, 6, 9), 1), 0, DISPOSE_DO_NOT}}},
        {"disposed to the background",
         {{QRect(0, 0, 12, 10), {}, 2, DISPOSE_BACKGROUND},
          {QRect(3, 2, 6, 6), pattern(QRect(3, 2, 6, 6), 2), 0, DISPOSE_BACKGROUND},
          {QRect(1, 1, 4, 4), {}, 3, DISPOSE_DO_NOT}}},
        {"disposed to the previous canvas",
         {{QRect(0, 0, 12, 10), pattern(QRect(0, 0, 12, 10), 3), 0, DISPOSE_DO_NOT},
          {QRect(4, 4, 5, 5), {}, 1, DISPOSE_PREVIOUS},
          {QRect(0, 5, 7, 5), {}, 2, DISPOSE_PREVIOUS},
          {QRect(8, 0, 4, 3), {}, 3, DISPOSE_DO_NOT}}},
        {"a transparent index shows what is under it",
         {{QRect(0, 0, 12, 10), {}, 3, DISPOSE_DO_NOT},
          {QRect(1, 1, 10, 8), pattern(QRect(1, 1, 10, 8), 0), 0, DISPOSE_BACKGROUND, 10, 2},
          {QRect(0, 0, 12, 10), pattern(QRect(0, 0, 12, 10), 1), 0, DISPOSE_DO_NOT, 10, 1}}},
        {"a first frame short of the screen, transparent around it",
         {{QRect(3, 3, 4, 4), {}, 1, DISPOSE_DO_NOT, 10, 0},
          {QRect(5, 5, 7, 5), pattern(QRect(5, 5, 7, 5), 2), 0, DISPOSE_PREVIOUS, 10, 3},
          {QRect(0, 0, 2, 2), {}, 2, DISPOSE_DO_NOT}}},
    };
    for (const auto& c : cases) {
        const QByteArray gif = MakeGif(screen, c.frames);
        ASSERT_EQ(GiflibFrames(gif).size(), c.frames.size()) << c.what;
        ExpectFrames(Decode(gif), GiflibFrames(gif), 0, c.what);
    }
}

TEST(AnimationTest, WebpFramesAreTheFramesOfLibwebpsDecoder) {
    const QSize canvas(16, 12);
    const QRgb half = qRgba(255, 255, 0, 128);
    const QImage opaque =
        Picture(canvas, qRgb(40, 80, 120), {{QRect(2, 2, 6, 4), qRgb(250, 0, 0)}});
    const QImage holed = Picture(QSize(8, 6), qRgb(0, 200, 0), {{QRect(2, 1, 4, 3), kClear}});
    const QImage glass = Picture(QSize(6, 6), half, {{QRect(0, 0, 2, 2), qRgb(0, 0, 255)}});
    const struct {
        const char* what;
        std::vector<WebpFrame> frames;
        QRgb background;
    } cases[] = {
        {"blended partial frames", {{opaque, {0, 0}}, {holed, {4, 2}}, {glass, {8, 4}}}, 0},
        {"not blended: the frame's transparency replaces what is under it",
         {{opaque, {0, 0}}, {holed, {4, 2}, false}, {glass, {2, 6}, false}},
         0},
        {"disposed to the background",
         {{opaque, {0, 0}, true, true}, {holed, {6, 4}, true, true}, {glass, {0, 0}}},
         0},
        {"a background colour in the file: the canvas is still cleared",
         {{holed, {0, 0}}, {glass, {10, 6}, true, true}, {holed, {8, 6}}},
         0xff00ffffu},
    };
    for (const auto& c : cases) {
        const QByteArray webp = MakeWebp(canvas, c.frames, c.background);
        ASSERT_EQ(LibwebpFrames(webp).size(), c.frames.size()) << c.what;
        // Half transparent pixels blended: a rounding step apart at most.
        ExpectFrames(Decode(webp), LibwebpFrames(webp), 1, c.what);
    }
}
