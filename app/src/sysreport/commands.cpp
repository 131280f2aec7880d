#include "zelto_desktop_lib/sysreport/commands.hpp"

#include "zelto_desktop_lib/browse/opener.hpp"

#include <zelto_sysreport/helper.hpp>

namespace zelto_desktop_lib::sysreport {

namespace {

namespace model = zelto_sysreport::model;

constexpr std::uint32_t kReportDays = 30;

}  // namespace

void add_sysreport_commands(CommandTable& table) {
  table.add(
      blocking_command("system_report", [](Args& args) -> std::expected<BlockingWork, Failure> {
        // Read so that a wrong shape is refused; nothing is collected either way.
        auto elevated = args.opt<bool>("elevated");
        if (!elevated) return std::unexpected(elevated.error());
        return BlockingWork([]() -> Outcome {
          const std::string text = zelto_sysreport::helper::empty_report(
              zelto_sysreport::helper::now_seconds(), kReportDays);
          return reply(Json::parse(text));
        });
      }));
  table.add(task_command("system_open", [](Args& args) -> Outcome {
    auto action = args.req<model::Action>("action");
    if (!action) return std::unexpected(action.error());
    // The other actions name Windows pages and programs. Handing those to the opener would
    // let an environment value (SystemRoot) choose what is opened, so none is launched.
    if (*action != model::Action::OpenStorage) {
      return fail(
          ApiError::generic(std::string(zelto_base::record::enum_name(*action, model::kActions)) +
                            " has no system page on Linux"));
    }
    auto opener = args.state<browse::Opener>();
    if (!opener) return std::unexpected(opener.error());
    if (auto r = (*opener)->launch_app(std::string(kStorageApp)); !r) {
      return fail(ApiError::generic(r.error()));
    }
    return reply(nullptr);
  }));
}

}  // namespace zelto_desktop_lib::sysreport
