#pragma once
// The client's identity in the personal AI service's requests, shared by its can-use and server checks.
namespace KPrivilegeAuthConstants
{
constexpr char clientTypeName[] = "zel-pc";
constexpr char platformName[] = "pc";
constexpr int platformCode = 8;
constexpr int deviceCode = 1;
} // namespace KPrivilegeAuthConstants
