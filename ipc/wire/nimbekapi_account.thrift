// Arguments and results of the kit's account service.
include "nimbekapi.thrift"

namespace cpp nimbekapi.account

struct GetLatestProtocolAgreementResult {
    1: string jsonValue,
    2: map<string, string> extraParam,
}

struct GetProtocolAgreementAcceptedResult {
    1: list<i32> acceptedIdList,
    2: string jsonValue,
    3: map<string, string> extraParam,
}

struct SetAgreeProtocolArg {
    1: required nimbekapi.RequestBaseInfo baseInfo,
    2: string agreementIds,
    3: map<string, string> extraParam,
}

struct GetProtocolAgreementAcceptedArg {
    1: required nimbekapi.RequestBaseInfo baseInfo,
    2: string agreementIds,
    3: map<string, string> extraParam,
}

struct GetLatestProtocolAgreementArg {
    1: required nimbekapi.RequestBaseInfo baseInfo,
    2: string names,
    3: map<string, string> extraParam,
}

struct GetUserCertificationInfoArg {
    1: required nimbekapi.RequestBaseInfo baseInfo,
    2: map<string, string> extraParam,
}
