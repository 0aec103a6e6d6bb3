#pragma once

#include <cstddef>
#include <cstdint>

// A read-only mapping of one stretch of a file, moved along as a scan goes on. Reading a large
// file through a mapping spares the kernel copying every page into a buffer; mapping a stretch
// at a time keeps the memory of each scan bounded.
//
// The stretch lies inside a larger span of the file that stays mapped while the stretch moves
// along it: moving on only sets up the new stretch's pages. Unmapping is what costs: every other
// processor running the program must drop its cached translations, and the process's mapping
// lock is taken for writing, which stalls the other threads' mappings and allocations. A span
// is unmapped once, not once per stretch.
//
// A file can shrink while it is mapped (another program truncates it): a read of a mapped page
// that now lies wholly beyond its end raises SIGBUS, and a read error of the device does too.
// Reads of the mapping therefore happen only inside Read(), where such a signal ends the call
// instead of the program. Bytes of the page that holds the new end read as zeros, without a
// signal: the caller must check the file's length before trusting what it found there.
class CMappedWindow {
public:
    explicit CMappedWindow(int fd) : m_fd(fd) {}
    ~CMappedWindow();
    CMappedWindow(const CMappedWindow&) = delete;
    CMappedWindow& operator=(const CMappedWindow&) = delete;

    // Whether mappings can be read safely on the calling thread: installs the SIGBUS handler on
    // first use and answers false when another one has taken its place since, or when the
    // thread blocks SIGBUS.
    [[nodiscard]] static bool Usable();

    // Bytes of the file mapped at once; a longer stretch gets a span of its own length.
    static constexpr int64_t SPAN = int64_t{64} << 20;
    // A span begins at a multiple of this in the file.
    static constexpr int64_t HUGE_PAGE = int64_t{2} << 20;

    // Maps the file from the page that holds position `from` up to position `to` (at most the
    // file's length), in place of the stretch mapped before; a new span begins at the multiple
    // of HUGE_PAGE before `from`. False when the system refuses; nothing is mapped then.
    bool Map(int64_t from, int64_t to);
    void Unmap();
    [[nodiscard]] bool Covers(int64_t from, int64_t to) const {
        return m_pData != nullptr && from >= m_nFrom && to <= m_nEnd;
    }
    // The mapped bytes, beginning with file position Offset(): the stretch and more.
    [[nodiscard]] const unsigned char* Data() const { return m_pData; }
    [[nodiscard]] int64_t Offset() const { return m_nOffset; }

    // Runs `read`, which may read the mapping, and answers true; or answers false as soon as a
    // read of the mapping faulted. The mapping is gone then, and whatever `read` wrote before
    // the fault is undefined.
    template <class F> bool Read(F&& read) {
        return RunGuarded([](void* p) { (*static_cast<F*>(p))(); }, &read);
    }

private:
    bool RunGuarded(void (*read)(void*), void* context);

    int m_fd;
    unsigned char* m_pData = nullptr;
    size_t m_nMapped = 0;
    int64_t m_nOffset = 0; // of the span
    int64_t m_nFrom = 0;   // the stretch, from its first page on
    int64_t m_nEnd = 0;
};
