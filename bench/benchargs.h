#pragma once
// A bench program's command line with its default Google Benchmark flags: each default is added unless the
// command line gives a flag of that name itself.
#include <benchmark/benchmark.h>
#include <string>
#include <utility>
#include <vector>

class BenchArgs
{
public:
    BenchArgs(int argc, char **argv, std::vector<std::string> defaults)
        : m_defaults(std::move(defaults)), m_args(argv, argv + argc)
    {
        for (std::string &flag : m_defaults) {
            const std::string name = flag.substr(0, flag.find('='));
            bool given = false;
            for (int i = 1; i < argc; ++i)
                given = given || std::string(argv[i]).rfind(name, 0) == 0;
            if (!given)
                m_args.push_back(&flag[0]);
        }
    }
    BenchArgs(const BenchArgs &) = delete;
    BenchArgs &operator=(const BenchArgs &) = delete;

    void initialize()
    {
        int count = int(m_args.size());
        benchmark::Initialize(&count, m_args.data());
    }

private:
    std::vector<std::string> m_defaults; // the added flags point into these
    std::vector<char *> m_args;
};
