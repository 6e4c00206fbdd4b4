#include "console.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>

FdOutBuf::int_type FdOutBuf::overflow(int_type c)
{
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FdOutBuf::sync()
{
    return drain() ? 0 : -1;
}

// Most texts fit in what is left of the buffer: copy them at once.
std::streamsize FdOutBuf::xsputn(const char* text, std::streamsize count)
{
    if (count <= epptr() - pptr()) {
        std::memcpy(pptr(), text, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    return std::streambuf::xsputn(text, count);
}

// A long scripted run's output goes out in pieces as large as the input lets it, since the
// buffer is also sent before every read of the input.
bool FdOutBuf::drain()
{
    const char* p = pbase();
    while (p < pptr()) {
        const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            writeError_ = n < 0 ? errno : EIO;  // a write of nothing is a failure as well
            return false;
        }
        p += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
}

// Before each read, which may wait for the user, the output is flushed so that the prompt is on
// screen.
bool FdInput::refill()
{
    out_.flush();
    while (out_) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) {
            if (const std::optional<bool> result = afterInterrupt()) {
                return *result;
            }
            continue;
        }
        if (n < 0) {
            failRead(errno);
        }
        if (n <= 0) {
            return false;
        }
        setBuffer(buffer_, buffer_ + n);
        return true;
    }
    return false;
}

// A larger pipe takes the output in fewer and larger pieces, with fewer wake-ups of the program
// at its other end. Only a pipe is touched, and only made larger; one that cannot grow is left
// as it is. Where the system cannot size pipes (it is Linux's fcntl), nothing is done.
void enlargePipe([[maybe_unused]] int fd)
{
#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ)
    constexpr int wanted = 1 << 20;
    const int size = ::fcntl(fd, F_GETPIPE_SZ);
    if (size > 0 && size < wanted) {
        ::fcntl(fd, F_SETPIPE_SZ, wanted);
    }
#endif
}

namespace {

// Begins every line written to standard error.
constexpr std::string_view kReportPrefix = "retangulos: ";

}  // namespace

namespace {

// Writes the pieces to standard error as one write, with nothing allocated: a report of memory
// that could not be had must not need any.
void writeReport(std::initializer_list<std::string_view> pieces)
{
    iovec parts[5];
    assert(pieces.size() <= std::size(parts));
    int count = 0;
    for (const std::string_view piece : pieces) {
        parts[count].iov_base = const_cast<char*>(piece.data());
        parts[count].iov_len = piece.size();
        ++count;
    }
    const ssize_t written = ::writev(STDERR_FILENO, parts, count);
    static_cast<void>(written);  // nothing is left to tell a failure of standard error to
}

}  // namespace

void reportError(std::string_view message)
{
    writeReport({kReportPrefix, message, "\n"});
}

void reportFailure(std::string_view what, int error)
{
    writeReport({kReportPrefix, what, ": ", std::strerror(error), "\n"});
}
