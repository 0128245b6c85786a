// Messages of the cloud-service kit's interface, exchanged as bare compact-encoded structs.
namespace cpp nimbekapi

// The common request header of every argument struct.
struct RequestBaseInfo {
    1: required string requestKey,
    2: required string bizSource,
    3: required i32 timeout = 15000,
    4: bool canRetry = false,
    5: map<string, string> extraParam,
}

// The envelope of every reply; resultData carries the method's result struct, itself compact-encoded.
// resultState is a plain i32 so that any value the kit sends is well-defined (0 is success).
struct NimbekApiResult {
    1: required i32 resultState,
    2: i32 kNetworkError,
    3: i32 qNetworkError,
    4: i32 httpStatusCode,
    5: string result,
    6: string message,
    7: binary resultData,
    8: map<string, string> headerMap,
    9: i64 replyTimestamp,
    10: i64 duration,
    11: string host,
    12: string api,
    13: string userId,
}

struct DirectJsonResult {
    1: string jsonValue,
    2: map<string, string> extraParam,
}

struct ResultMsgResult {
    1: string resultMsg,
    2: string errMsg,
    3: map<string, string> extraParam,
}
