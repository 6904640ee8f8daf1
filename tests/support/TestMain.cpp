#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

// The main() of a folder's test program, which holds the tests of every file in the folder.
// CTest runs it once per file with --test-file=NameTest.cpp, so each file's tests keep a process
// and a result of their own; without the option it runs everything (filters apply as usual).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--test-file=", 12) == 0)
            file = argv[i] + 12;
    }
    if (file.empty())
        return RUN_ALL_TESTS();

    std::string filter;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            const std::string path = test.file();
            const bool inFile = path == file
                || (path.size() > file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0
                    && path[path.size() - file.size() - 1] == '/');
            if (inFile)
                filter += (filter.empty() ? "" : ":") + std::string(suite.name()) + "." + test.name();
        }
    }
    // A file whose tests are not in the program would otherwise pass with nothing run.
    if (filter.empty()) {
        std::fprintf(stderr, "No tests from %s in this program\n", file.c_str());
        return 1;
    }
    GTEST_FLAG_SET(filter, filter);
    return RUN_ALL_TESTS();
}
