#pragma once

#include <QByteArrayView>

// The two-character message codes as their GBK bytes (4 bytes each).
namespace korvane::code {

inline constexpr QByteArrayView kNotice{"\xCC\xE1\xCA\xBE", 4};         // 提示
inline constexpr QByteArrayView kLogin{"\xB5\xC7\xC2\xBC", 4};          // 登录
inline constexpr QByteArrayView kRegister{"\xD7\xA2\xB2\xE1", 4};       // 注册
inline constexpr QByteArrayView kChangePassword{"\xB8\xC4\xC3\xDC", 4}; // 改密
inline constexpr QByteArrayView kPermission{"\xC8\xA8\xCF\xDE", 4};     // 权限
inline constexpr QByteArrayView kVersion{"\xB0\xE6\xB1\xBE", 4};        // 版本
inline constexpr QByteArrayView kUpdate{"\xB8\xFC\xD0\xC2", 4};         // 更新
inline constexpr QByteArrayView kUpdatePiece{"\xB4\xAB\xCB\xCD", 4};    // 传送
inline constexpr QByteArrayView kUpdateDone{"\xB8\xFC\xCD\xEA", 4};     // 更完
inline constexpr QByteArrayView kUpdateError{"\xB8\xFC\xB4\xED", 4};    // 更错
inline constexpr QByteArrayView kTreeNames{"\xCA\xF7\xC3\xFB", 4};      // 树名
inline constexpr QByteArrayView kNodeIndex{"\xC9\xE8\xC3\xFB", 4};      // 设名
inline constexpr QByteArrayView kRead{"\xB6\xC1\xC8\xA1", 4};           // 读取
inline constexpr QByteArrayView kFileFetch{"\xCE\xC4\xC8\xA1", 4};      // 文取
inline constexpr QByteArrayView kFileBegin{"\xCE\xC4\xB1\xB8", 4};      // 文备
inline constexpr QByteArrayView kFilePiece{"\xCE\xC4\xB4\xAB", 4};      // 文传
inline constexpr QByteArrayView kFileDone{"\xCE\xC4\xCD\xEA", 4};       // 文完
inline constexpr QByteArrayView kArchiveTaken{"\xC9\xE8\xC8\xA1", 4};   // 设取
inline constexpr QByteArrayView kUploadBegin{"\xC9\xCF\xB1\xB8", 4};    // 上备
inline constexpr QByteArrayView kUploadPiece{"\xC9\xCF\xB4\xAB", 4};    // 上传
inline constexpr QByteArrayView kUploadDone{"\xC9\xCF\xCD\xEA", 4};     // 上完
inline constexpr QByteArrayView kShareBegin{"\xD2\xBB\xB1\xB8", 4};     // 一备
inline constexpr QByteArrayView kSharePiece{"\xD2\xBB\xB4\xAB", 4};     // 一传
inline constexpr QByteArrayView kShareDone{"\xD2\xBB\xCD\xEA", 4};      // 一完
inline constexpr QByteArrayView kShareUsers{"\xC6\xF3\xD3\xC3", 4};     // 企用
inline constexpr QByteArrayView kShareMessage{"\xC6\xF3\xCF\xFB", 4};   // 企消
inline constexpr QByteArrayView kPlanUsers{"\xD3\xC3\xD2\xBB", 4};      // 用一
inline constexpr QByteArrayView kPlanFetch{"\xBC\xC6\xC8\xA1", 4};      // 计取
inline constexpr QByteArrayView kPlanSave{"\xBC\xC6\xCC\xED", 4};       // 计添
// Beyond the base protocol (docs/protocol-extensions.md): a server that does not know it ignores it.
inline constexpr QByteArrayView kExtensions{"\xC0\xA9\xD5\xB9", 4};     // 扩展
inline constexpr QByteArrayView kHistoryList{"\xC0\xFA\xB1\xED", 4};    // 历表
inline constexpr QByteArrayView kHistoryFetch{"\xC0\xFA\xC8\xA1", 4};   // 历取
inline constexpr QByteArrayView kHistoryRestore{"\xC0\xFA\xB8\xB4", 4}; // 历复
inline constexpr QByteArrayView kSearchAll{"\xC8\xAB\xCB\xD1", 4};      // 全搜

} // namespace korvane::code
