// The least a copy of small files must do never to leave an unfinished file under a final name,
// as a reference for vxn-copy in the 4 KiB group: each file is copied into NAME.vx (created new,
// private), given its source's date and mode, and, 512 at a time, the file system is synced before
// the files are renamed to their names and the folder is synced. No claims, marks, journal,
// report or checks: what vxn-copy takes beyond this is the cost of those.
//
// Usage: safe_steps_bench SOURCE... TARGET_FOLDER
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kGroup = 512;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "safe_steps_bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

struct Done {
    int fd;
    std::string partial;
    std::string target;
};

void Commit(std::vector<Done>& group, const std::string& folder) {
    if (group.empty())
        return;
    if (::syncfs(group.front().fd) != 0)
        Fail("syncfs");
    for (auto& d : group) {
        ::close(d.fd);
        if (::renameat2(AT_FDCWD, d.partial.c_str(), AT_FDCWD, d.target.c_str(), RENAME_NOREPLACE) != 0)
            Fail("rename " + d.partial);
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0)
        Fail("sync " + folder);
    ::close(dir);
    group.clear();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: safe_steps_bench SOURCE... TARGET_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[argc - 1];
    std::vector<Done> group;
    for (int i = 1; i < argc - 1; ++i) {
        const std::string source = argv[i];
        const std::string name = source.substr(source.rfind('/') + 1);
        const std::string target = folder + "/" + name;
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (in < 0 || ::fstat(in, &st) != 0)
            Fail("open " + source);
        const std::string partial = target + ".vx";
        const int out = ::open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0)
            Fail("create " + partial);
        for (off_t left = st.st_size; left > 0;) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
            if (n <= 0)
                Fail("copy " + source);
            left -= n;
        }
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out, times) != 0 || ::fchmod(out, st.st_mode & 07777) != 0)
            Fail("date and mode of " + partial);
        ::close(in);
        group.push_back({out, partial, target});
        if (group.size() == kGroup)
            Commit(group, folder);
    }
    Commit(group, folder);
    return 0;
}
