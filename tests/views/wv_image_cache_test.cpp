// The viewer's image cache and its download threads: scaling, the two size
// classes, letter case, pictures that are no pictures, failed fetches,
// trimming, the hand-back into a receiver that is gone, the tracer's record
// of a running download and the built-in placeholder picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QWidget>

#include <iostream>
#include <memory>
#include <string>

#include "diagnostics/thread_tracer.h"
#include "support/http_test_server.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "views/download_image_thread.h"
#include "views/wv_image_cache.h"
#include "views/wv_placeholder_image.h"
#include "wv_image_fixture.h"

namespace {

using bvtest::DecodeBmp;
using bvtest::ImageFile;
using bvtest::SolidImage;
using bvtest::THttpScript;

std::string ToUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class ImageCacheTest : public bvtest::ImageCacheFixture {
protected:
    bvtest::THttpTestServer server;
    bvtest::TArrivalCounter receiver;
};

TEST(ScaleImageToBmp, ScalesLargePicturesToSixLinesAndIconsToOneSquare) {
    struct Case {
        const char* format;
        int w, h, size;
        bool large;
        int expectW, expectH;
    };
    const Case cases[] = {
        {"PNG", 200, 100, 16, true, 192, 96},  // 96 x 200 / 100
        {"PNG", 200, 100, 16, false, 16, 16},  // an icon
        {"JPG", 300, 200, 13, true, 117, 78},  // 78 x 300 / 200
        {"PNG", 7, 9, 10, true, 46, 60},       // 46.67 truncated
        {"JPG", 40, 400, 20, false, 20, 20},   // an icon of a tall picture
        {"BMP", 1, 1, 5, true, 30, 30},        // one pixel grown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        std::string bmp;
        ASSERT_TRUE(ScaleImageToBmp(ImageFile(SolidImage(c.w, c.h, Qt::green), c.format), c.size, c.large, bmp));
        ASSERT_TRUE(bmp.starts_with("BM"));
        const QImage picture = DecodeBmp(bmp);
        EXPECT_EQ(picture.size(), QSize(c.expectW, c.expectH));
        EXPECT_EQ(picture.pixelColor(c.expectW / 2, c.expectH / 2).green(), 255);
    }
}

TEST(ScaleImageToBmp, RefusesWhatIsNoPictureOrCannotBeScaled) {
    std::string bmp = "old";
    EXPECT_FALSE(ScaleImageToBmp("this is plain text, no picture", 16, true, bmp));
    EXPECT_EQ(bmp, "");
    EXPECT_FALSE(ScaleImageToBmp("", 16, false, bmp));
    // Nothing to scale to.
    EXPECT_FALSE(ScaleImageToBmp(ImageFile(SolidImage(20, 20, Qt::red), "PNG"), 0, true, bmp));
    EXPECT_FALSE(ScaleImageToBmp(ImageFile(SolidImage(1, 200, Qt::red), "PNG"), 16, true, bmp));
    EXPECT_EQ(bmp, "");
    // A transparent picture sits on white.
    QImage clear(10, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(ScaleImageToBmp(ImageFile(clear, "PNG"), 4, false, bmp));
    EXPECT_EQ(DecodeBmp(bmp).pixel(1, 1), qRgb(255, 255, 255));
}

TEST_F(ImageCacheTest, OneAddressAsLargeImageAndAsIconIsTwoItemsAndTwoDownloads) {
    server.Answer("/wide.png", THttpScript::Response(200, {"Content-Type: image/png"},
                                                     ImageFile(SolidImage(200, 100, Qt::red), "PNG")));
    const std::string url = server.Url("/wide.png");
    Cache().StartDownload(&receiver, url, 16, true);
    Cache().StartDownload(&receiver, url, 16, false);
    ASSERT_EQ(Cache().Count(), 2);
    ASSERT_TRUE(WaitForData(url, true));
    ASSERT_TRUE(WaitForData(url, false));

    EXPECT_EQ(DecodeBmp(Data(url, true)).size(), QSize(192, 96));
    EXPECT_EQ(DecodeBmp(Data(url, false)).size(), QSize(16, 16));
    EXPECT_EQ(server.RequestCount("/wide.png"), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.Arrivals == 2; }, 5000));

    // Another spelling of the address finds the same items.
    EXPECT_EQ(Cache().FindItem(ToUpper(url), true), 0);
    EXPECT_EQ(Cache().FindItem(ToUpper(url), false), 1);
    EXPECT_EQ(Cache().FindItem(url + "x", true), -1);
}

TEST_F(ImageCacheTest, AJpegIsFetchedAndScaledLikeAnyPicture) {
    server.Answer("/photo.jpg", THttpScript::Response(200, {"Content-Type: image/jpeg"},
                                                      ImageFile(SolidImage(400, 300, Qt::blue), "JPG")));
    const std::string url = server.Url("/photo.jpg");
    Cache().StartDownload(&receiver, url, 10, true);
    ASSERT_TRUE(WaitForData(url, true));
    const QImage picture = DecodeBmp(Data(url, true));
    EXPECT_EQ(picture.size(), QSize(80, 60));
    EXPECT_GT(picture.pixelColor(40, 30).blue(), 240);
}

TEST_F(ImageCacheTest, TextUnderAnImageAddressGivesTheScaledPlaceholder) {
    server.Answer("/broken.png", THttpScript::Response(200, {"Content-Type: image/png"}, "<html>not found</html>"));
    const std::string url = server.Url("/broken.png");
    Cache().StartDownload(&receiver, url, 16, true);
    Cache().StartDownload(&receiver, url, 12, false);
    ASSERT_TRUE(WaitForData(url, true));
    ASSERT_TRUE(WaitForData(url, false));

    std::string large;
    std::string icon;
    ASSERT_TRUE(ScaleImageToBmp(WVPlaceholderImage(), 16, true, large));
    ASSERT_TRUE(ScaleImageToBmp(WVPlaceholderImage(), 12, false, icon));
    EXPECT_EQ(Data(url, true), large);
    EXPECT_EQ(Data(url, false), icon);
    EXPECT_EQ(DecodeBmp(large).size(), QSize(96, 96));
}

TEST_F(ImageCacheTest, WhatCannotBeFetchedLeavesTheItemEmptyAndSendsNoMessage) {
    bvtest::TempDir dir;
    bvtest::WriteFileBytes(dir.File("red.png"), ImageFile(SolidImage(20, 10, Qt::red), "PNG"));
    const std::string addresses[] = {
        server.Url("/missing.png"),       // 404 with an error page
        dir.File("absent.png"),           // no such file
        "file://" + dir.File("red.png"),  // a file URL is no file path
        "ftp://127.0.0.1/red.png",        // neither http nor a file
        dir.Path(),                       // a folder
    };
    for (const std::string& url : addresses) Cache().StartDownload(&receiver, url, 16, true);
    // An existing file goes through, as a control.
    Cache().StartDownload(&receiver, dir.File("red.png"), 16, true);
    ASSERT_TRUE(WaitForData(dir.File("red.png"), true));
    ASSERT_TRUE(bvtest::WaitForDownloads());

    for (const std::string& url : addresses) {
        SCOPED_TRACE(url);
        const int index = Cache().FindItem(url, true);
        ASSERT_GE(index, 0) << "the item stays, so no paint asks again";
        EXPECT_EQ(Cache().Item(index)->Data, "");
    }
    EXPECT_EQ(DecodeBmp(Data(dir.File("red.png"), true)).size(), QSize(192, 96));
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.Arrivals, 1);
    EXPECT_EQ(server.RequestCount("/missing.png"), 1);
}

TEST_F(ImageCacheTest, DeliveryFillsOnlyTheFirstMatchAndOnlyWithData) {
    // Items whose downloads fetch nothing, so only these deliveries count.
    Cache().StartDownload(&receiver, "none:a", 16, true);
    Cache().StartDownload(&receiver, "NONE:A", 16, true);
    Cache().StartDownload(&receiver, "none:a", 16, false);
    ASSERT_TRUE(bvtest::WaitForDownloads());

    Cache().DeliverImage(&receiver, "None:A", "", true);
    Cache().DeliverImage(&receiver, "none:b", "BMx", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.Arrivals, 0);

    Cache().DeliverImage(&receiver, "None:A", "BM1", true);
    EXPECT_EQ(Cache().Item(0)->Data, "BM1");
    EXPECT_EQ(Cache().Item(1)->Data, "");
    EXPECT_EQ(Cache().Item(2)->Data, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.Arrivals, 1);

    // A receiver that is gone still gets its item filled.
    Cache().DeliverImage(QPointer<QObject>(), "none:a", "BM2", false);
    EXPECT_EQ(Cache().Item(2)->Data, "BM2");
}

TEST_F(ImageCacheTest, TheDownloadAfterTheHundredAndFiftiethLeavesTheHundredNewest) {
    for (int n : {150, 151}) {
        SCOPED_TRACE(n);
        ImageCache = std::make_unique<TWVImageCache>();
        for (int i = 1; i <= n; ++i) Cache().StartDownload(&receiver, "none:" + std::to_string(i), 16, true);
        if (n == 150) {
            EXPECT_EQ(Cache().Count(), 150);
            EXPECT_EQ(Cache().Item(0)->Url, "none:1");
        } else {
            ASSERT_EQ(Cache().Count(), 100);
            EXPECT_EQ(Cache().Item(0)->Url, "none:52");
            EXPECT_EQ(Cache().Item(99)->Url, "none:151");
            EXPECT_EQ(Cache().FindItem("none:51", true), -1);
        }
        ASSERT_TRUE(bvtest::WaitForDownloads());
    }
}

TEST_F(ImageCacheTest, AViewerDeletedBeforeTheDeliveryIsNotTouchedAndTheItemIsFilled) {
    bvtest::TGate gate;
    const std::string png = ImageFile(SolidImage(20, 20, Qt::red), "PNG");
    server.AnswerWith("/late.png", [&](const bvtest::THttpRequestRecord&) {
        gate.Wait();
        return THttpScript::Response(200, {"Content-Type: image/png"}, png);
    });
    const std::string url = server.Url("/late.png");
    auto viewer = std::make_unique<QWidget>();
    Cache().StartDownload(viewer.get(), url, 16, false);
    ASSERT_TRUE(server.WaitForRequestCount(1, 5000));
    viewer.reset();
    gate.Open();
    ASSERT_TRUE(WaitForData(url, false));
    ASSERT_TRUE(bvtest::WaitForDownloads());
    QCoreApplication::processEvents();
    EXPECT_EQ(DecodeBmp(Data(url, false)).size(), QSize(16, 16));
}

TEST_F(ImageCacheTest, TheTracerListsARunningDownloadByItsAddress) {
    MyTraceInit();
    bvtest::TGate gate;
    server.AnswerWith("/stalled.png", [&](const bvtest::THttpRequestRecord&) {
        gate.Wait();
        return THttpScript::Response(404, {}, "");
    });
    const std::string url = server.Url("/stalled.png");
    const std::string token = MakeThreadNameToken("TDownloadImageThread: Download: " + url);
    Cache().StartDownload(&receiver, url, 16, true);
    ASSERT_TRUE(server.WaitForRequestCount(1, 5000));
    EXPECT_NE(BuildThreadsSection(0).find(token), std::string::npos) << BuildThreadsSection(0);
    gate.Open();
    ASSERT_TRUE(bvtest::WaitForDownloads());
    EXPECT_EQ(BuildThreadsSection(0).find(token), std::string::npos);
}

// A program whose download is still waiting for its server when it ends.
constexpr char kChildSwitch[] = "--end-during-download";

int EndDuringDownload(const std::string& url) {
    CreateImageCache();
    bvtest::TArrivalCounter receiver;
    ImageCache->StartDownload(&receiver, url, 16, true);
    // The parent says when the request has reached the server.
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

TEST_F(ImageCacheTest, AProgramEndsAtOnceWhileADownloadIsStillRunning) {
    server.Answer("/stall.png", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n").Stall());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {kChildSwitch, QString::fromStdString(server.Url("/stall.png"))});
    ASSERT_TRUE(child.waitForStarted(5000));
    ASSERT_TRUE(server.WaitForRequestCount(1, 5000));
    child.write("end\n");
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(5000)) << "the running download held the exit up";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(PlaceholderImage, IsA32By32PictureWithA256ColourPalette) {
    EXPECT_EQ(kWVPlaceholderImageBase64.size(), 2804u);
    const std::string bmp = WVPlaceholderImage();
    ASSERT_EQ(bmp.size(), 2102u);
    const QImage picture = DecodeBmp(bmp);
    ASSERT_EQ(picture.size(), QSize(32, 32));
    EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_EQ(picture.colorCount(), 256);
    bvtest::SaveScreenshot(picture.scaled(320, 320), "placeholder");

    // A grey frame, white inside, blue in the upper left, red lower right.
    const auto count = [&](QRect area, auto test) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += test(picture.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    const auto grey = [](QColor c) { return c.red() == c.green() && c.green() == c.blue() && c.red() < 200; };
    const auto blue = [](QColor c) { return c.blue() > 150 && c.red() < 150; };
    const auto red = [](QColor c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; };
    const auto white = [](QColor c) { return c == Qt::white; };
    EXPECT_EQ(count(QRect(0, 0, 32, 1), grey), 32);
    EXPECT_EQ(count(QRect(0, 0, 1, 32), grey), 32);
    EXPECT_EQ(count(QRect(31, 0, 1, 32), grey), 32);
    EXPECT_EQ(count(QRect(0, 31, 32, 1), grey), 32);
    EXPECT_GT(count(QRect(1, 1, 20, 14), blue), 30);    // the cloud
    EXPECT_GT(count(QRect(1, 16, 16, 15), blue), 100);  // the mountains
    EXPECT_GT(count(QRect(18, 18, 13, 13), red), 80);   // the octagon
    EXPECT_GT(count(QRect(23, 19, 3, 10), white), 20);  // its "!"
    EXPECT_GT(count(QRect(1, 1, 30, 30), white), 300);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bvtest::InitHttpTestProcess();
    if (argc == 3 && std::string(argv[1]) == kChildSwitch) return EndDuringDownload(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
