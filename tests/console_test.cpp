#include "console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// A write that fails while text is appended leaves the stream failed and keeps its error.
TEST(Console, FailedWriteOfAnAppendFailsTheStream)
{
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    {
        FdOutBuf out(fd);
        const std::string block(4096, 'x');
        for (int k = 0; k < 200 && out.stream(); ++k) {
            out.append(block);
        }
        EXPECT_FALSE(out.stream());
        EXPECT_EQ(ENOSPC, out.writeError());
    }
    ::close(fd);
}

#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ)

// A pipe of the given size, closed at the end of the test.
class SizedPipe {
public:
    explicit SizedPipe(int size)
    {
        if (::pipe(fds_) == 0) {
            made_ = ::fcntl(fds_[1], F_SETPIPE_SZ, size) >= size;
        }
    }
    ~SizedPipe()
    {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    SizedPipe(const SizedPipe&) = delete;
    SizedPipe& operator=(const SizedPipe&) = delete;

    bool made() const { return made_; }
    int writeEnd() const { return fds_[1]; }
    int size() const { return ::fcntl(fds_[1], F_GETPIPE_SZ); }

private:
    int fds_[2] = {-1, -1};
    bool made_ = false;
};

constexpr int kMebibyte = 1 << 20;

TEST(Console, PipeIsEnlargedToAMebibyte)
{
    struct Case {
        int before;
        int after;
    } cases[] = {
        {4096, kMebibyte},
        {1 << 16, kMebibyte},
        {kMebibyte, kMebibyte},
    };
    for (const Case& c : cases) {
        SizedPipe pipe(c.before);
        ASSERT_TRUE(pipe.made()) << c.before;
        ASSERT_EQ(c.before, pipe.size()) << c.before;
        enlargePipe(pipe.writeEnd());
        EXPECT_EQ(c.after, pipe.size()) << c.before;
    }
}

// Past the size an ordinary user may set (fs.pipe-max-size, a mebibyte unless raised), only a
// privileged user makes such a pipe.
TEST(Console, LargerPipeIsNotShrunk)
{
    SizedPipe pipe(2 * kMebibyte);
    if (!pipe.made()) {
        GTEST_SKIP() << "a pipe larger than a mebibyte cannot be made here";
    }
    enlargePipe(pipe.writeEnd());
    EXPECT_EQ(2 * kMebibyte, pipe.size());
}

#endif

}  // namespace
