#pragma once
// Every test class of a layer's executable registers itself here with
// VELMORA_TEST(Class); test_main.cpp runs them all, or the one named on the
// command line.
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

namespace velmora::test {

using Factory = std::function<QObject *()>;

inline std::vector<std::pair<const char *, Factory>> &registry()
{
    static std::vector<std::pair<const char *, Factory>> classes;
    return classes;
}

struct Registrar {
    Registrar(const char *name, Factory factory) { registry().emplace_back(name, std::move(factory)); }
};

} // namespace velmora::test

#define VELMORA_TEST(Class)                                                                                            \
    static const velmora::test::Registrar velmoraRegistrar##Class(#Class,                                              \
                                                                  [] { return static_cast<QObject *>(new Class); });
