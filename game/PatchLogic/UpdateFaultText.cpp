/*
 * Turns the updater's last fault into a short Chinese sentence for the player; only the HTTP case
 * adds the updater's own error text.
 */
#include "PatchLogic/UpdateFaultText.h"

std::string UpdateFaultText(const engine::PackageUpdater& updater) {
    using F = engine::PackageUpdater::Fault;
    switch (updater.LastFault()) {
        case F::NoServer: return "未设置更新服务器";
        case F::BadAddress: return "更新服务器地址无效（须为 https）";
        case F::Network: return "网络连接失败或中断";
        case F::Timeout: return "网络太慢，连接超时";
        case F::Http: return "服务器返回错误（" + updater.Error() + "）";
        case F::TooLarge: return "文件大小超出上限";
        case F::Damaged: return "文件校验失败";
        case F::BadSignature: return "更新内容的签名无效";
        case F::Rollback: return "服务器上的版本比已安装的旧，已拒绝";
        case F::BadManifest: return "资源清单有误";
        case F::Disk: return "无法写入更新文件";
        case F::Tls: return "无法建立安全连接（证书无效或无法验证）";
        case F::Redirect: return "服务器要求转到别的地址，已拒绝";
        // No fault shares the closing "unknown error" text with values that have no case, so the
        // caller gets a non-empty string.
        case F::None: break;
    }
    return "未知错误";
}
