// Random bytes as standard input, read by READ statements until the first run-time
// error: no crash, no hang, and every failure one of the console-input or
// list-directed-input errors.
//
// The first byte chooses how: bit 0 puts the bytes on a terminal (one line per read;
// the terminal is non-blocking, so a missing line end fails the read instead of
// waiting), otherwise in a file; bits 1-2 choose the statements (one real each, three
// reals each, "(A15)" and a real by turns, a list-directed text and a real by turns).
#include "recio/statement.hpp"
#include "recio/unit.hpp"
#include "runtime/errors.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool expected_error(int number)
{
    switch (number) {
    case 6100:
    case 6101:
    case 6102:
    case 6103:
    case 6104:
    case 6302:
    case 6303:
    case 6407:
    case 6500:
    case 6501:
    case 6502:
    case 6503:
    case 6504:
        return true;
    default:
        return false;
    }
}

// Standard input holding `bytes` as a file; -1 when it cannot be made.
int file_input(const std::uint8_t* bytes, std::size_t size)
{
    int fd = ::memfd_create("stdin", 0);
    if (fd < 0)
        return -1;
    if (size > 0 && ::write(fd, bytes, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return -1;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// A terminal slave with `bytes` typed at its master (kept open in `master`).
int terminal_input(const std::uint8_t* bytes, std::size_t size, int& master)
{
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return -1;
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
        return -1;
    termios mode{};
    ::tcgetattr(slave, &mode);
    mode.c_iflag = 0;
    mode.c_oflag = 0;
    mode.c_lflag = ICANON;
    for (cc_t& key : mode.c_cc)
        key = _POSIX_VDISABLE;
    mode.c_cc[VEOF] = 0x04;
    mode.c_cc[VMIN] = 1;
    ::tcsetattr(slave, TCSANOW, &mode);
    // The line buffer of a terminal holds 4095 characters; stay well inside it.
    std::size_t typed = size < 2048 ? size : 2048;
    if (typed > 0 && ::write(master, bytes, typed) != static_cast<ssize_t>(typed)) {
        ::close(slave);
        return -1;
    }
    return slave;
}

void check_record(const recio::unit_record& unit)
{
    if (unit.last >= unit.buffer_size || unit.position < 0 || unit.position > unit.last + 1)
        std::abort();
}

void read_real(float& value)
{
    recio::read_real4_item(value);
    if (std::isnan(value) || std::isinf(value))
        std::abort();
}

void one_statement(int pattern, int index)
{
    float value = 0.0f;
    char text[15];
    bool second = index % 2 == 1;
    if (pattern == 2 && !second) {
        recio::begin_read(recio::console_unit, "(A15)");
        recio::read_text_item(text, sizeof text);
    } else {
        recio::begin_read(recio::console_unit);
        if (pattern == 3 && !second)
            recio::read_text_item(text, sizeof text);
        else
            read_real(value);
        if (pattern == 1) {
            read_real(value);
            read_real(value);
        }
    }
    recio::end_read();
}

void run_statements(int pattern)
{
    // Input runs out long before this many statements; the bound only guards the loop.
    for (int index = 0; index < 10000; ++index) {
        try {
            one_statement(pattern, index);
        } catch (const runtime::run_time_error& error) {
            recio::abandon_statements();
            if (!expected_error(error.number) || error.kind != runtime::statement_kind::read)
                std::abort();
            return;
        }
        check_record(recio::console_input_unit());
    }
    std::abort(); // a read that never ends input
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int choice = data[0];
    ++data;
    --size;
    bool terminal = (choice & 1) != 0;
    int master = -1;
    int fd = terminal ? terminal_input(data, size, master) : file_input(data, size);
    if (fd >= 0) {
        int saved = ::dup(0);
        ::dup2(fd, 0);
        ::close(fd);
        recio::setup_console_units();
        recio::reset_statements();
        run_statements((choice >> 1) & 3);
        ::dup2(saved, 0);
        ::close(saved);
    }
    if (master >= 0)
        ::close(master);
    return 0;
}
