// The argument of a call through the host's cloud-service proxy.
namespace cpp zel.tarn

struct TarnIpcArg {
    1: required string nameSpace,
    2: required string method,
    3: required map<string, string> argMap,
}
