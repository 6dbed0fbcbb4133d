// The stream helpers; SniffFileType's table is in content_sniffing_test.cpp.
#include "foundation/file_type_sniffing.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <string>

#include "tests/support/test_support.h"

namespace {

TEST(StreamStrTest, WriteReplacesTheWholeBuffer) {
    QBuffer buffer;
    buffer.setData("a much longer old content");
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    // The position is moved off the start, so a write that began at the current position would
    // leave old bytes in front.
    buffer.seek(5);
    // The length is given because the text holds a zero byte; without it the string would end
    // after "new".
    StreamWriteStr(buffer, std::string("new\0data", 8));
    EXPECT_EQ(buffer.data(), QByteArray("new\0data", 8));

    std::string text = "stale";
    StreamReadStr(text, buffer);  // the position is at the end after writing
    EXPECT_EQ(text, std::string("new\0data", 8));

    StreamWriteStr(buffer, "");
    EXPECT_TRUE(buffer.data().isEmpty());
    StreamReadStr(text, buffer);
    EXPECT_EQ(text, "");
}

TEST(StreamStrTest, WriteTruncatesAFile) {
    bvtest::TempDir dir;
    const std::string path = dir.File("stream.bin");
    bvtest::WriteFileBytes(path, "0123456789abcdef");
    {
        // The file object closes at the end of this block, so the bytes are on disk before they
        // are read back by path.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(10);
        StreamWriteStr(file, "xyz");
        std::string text;
        StreamReadStr(text, file);
        EXPECT_EQ(text, "xyz");
    }
    // Without the truncation the old tail would remain: "xyz3456789abcdef".
    EXPECT_EQ(bvtest::ReadFileBytes(path), "xyz");
}

TEST(StreamStrTest, ReadOfAClosedDeviceGivesEmptyText) {
    QBuffer buffer;
    buffer.setData("data");
    std::string text = "old";
    // The buffer was never opened, and the old text must still be cleared.
    StreamReadStr(text, buffer);
    EXPECT_EQ(text, "");
}

}  // namespace
