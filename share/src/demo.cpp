// The demo posts of the offline exchange: what browsing shows before anyone has posted.
#include "zelto_share/local.hpp"

#include <zelto_base/blake3.hpp>

#include <utility>

namespace zelto_share::api::local {

namespace {

using M = contact::Method;

struct DemoFile {
  std::string_view path;
  std::uint64_t bytes;
};

// The demo files have no content; each digest is that of the path's text.
FolderSummary demo_folder(std::string_view name, std::initializer_list<DemoFile> files) {
  FolderSummary f;
  f.name = std::string(name);
  for (const auto& file : files) {
    const auto digest = zelto_base::blake3::hash(file.path);
    f.files.push_back(
        {std::string(file.path), file.bytes, "blake3:" + zelto_base::blake3::hex(digest)});
    f.total_bytes += file.bytes;
  }
  f.file_count = f.files.size();
  return f;
}

struct Demo {
  std::string_view id;
  Kind kind;
  std::string_view nickname;
  std::string_view lang;
  std::string_view title;
  std::string_view note;
  std::vector<std::string> tags;
  std::string_view category;
  std::optional<FolderSummary> folder;
  std::array<Contact, 2> contacts;
  std::int64_t age_hours;
};

std::vector<Demo> demos() {
  std::vector<Demo> d;
  d.push_back(
      {"d-1k4m7q",
       Kind::Offer,
       "BalgeunHaneul07",
       "ko",
       "회계 원리 강의 노트 정리본",
       "한 학기 동안 정리한 회계 원리 강의 노트와 연습 문제 풀이입니다. 필요하신 분께 나눠 드려요.",
       {"회계", "강의노트", "2024", "대학"},
       "work",
       demo_folder("회계원리_노트", {{"01_개요.pdf", 482133},
                                     {"02_분개와_전기.pdf", 903221},
                                     {"03_결산.pdf", 765002},
                                     {"연습문제/1장_풀이.pdf", 221870},
                                     {"연습문제/2장_풀이.pdf", 240115},
                                     {"연습문제/3장_풀이.pdf", 198340},
                                     {"요약표.xlsx", 58211}}),
       {{{M::KakaoTalk, "https://open.kakao.com/o/sHaneulNotes"},
         {M::Email, "haneul.notes@example.com"}}},
       2});
  d.push_back({"d-2p8r3t",
               Kind::Want,
               "PureunBada42",
               "ko",
               "엑셀 가계부 서식 구합니다",
               "월별 지출을 항목별로 나눠 볼 수 있는 가계부 서식을 찾고 있어요.",
               {"엑셀", "가계부", "서식"},
               "work",
               std::nullopt,
               {{{M::Email, "bada.budget@example.com"}, {M::Telegram, "@bada_budget"}}},
               5});
  d.push_back({"d-3b5n9w",
               Kind::Offer,
               "CalmMaple31",
               "en",
               "Autumn street photos, RAW and JPEG",
               "A weekend of street photography in the old town, shot on a mirrorless camera.",
               {"photography", "street", "autumn", "raw"},
               "photo",
               demo_folder("Autumn Streets", {{"raw/IMG_0412.CR3", 25874112},
                                              {"raw/IMG_0418.CR3", 26120448},
                                              {"raw/IMG_0433.CR3", 25411584},
                                              {"jpeg/IMG_0412.jpg", 6204311},
                                              {"jpeg/IMG_0418.jpg", 6512002},
                                              {"jpeg/IMG_0433.jpg", 5998470}}),
               {{{M::Email, "maple.photos@example.org"}, {M::Discord, "maple_lens"}}},
               9});
  d.push_back({"d-4c2h6j",
               Kind::Offer,
               "GatoAlegre12",
               "es",
               "Plantillas de facturas para autónomos",
               "Plantillas de facturas y presupuestos en hoja de cálculo, listas para usar.",
               {"facturas", "plantillas", "autónomos", "hoja de cálculo"},
               "work",
               demo_folder("Plantillas", {{"factura_basica.xlsx", 48211},
                                          {"factura_iva.xlsx", 51002},
                                          {"presupuesto.xlsx", 39877},
                                          {"recibo.docx", 27655},
                                          {"leeme.txt", 1204}}),
               {{{M::WhatsApp, "https://chat.whatsapp.com/Fq3LmNpR8sT2"},
                 {M::Email, "gato.facturas@example.net"}}},
               26});
  d.push_back({"d-5d7f1g",
               Kind::Offer,
               "FlinkerFuchs88",
               "de",
               "Spielstände und Mods für Retro-Spiele",
               "Gesicherte Spielstände und ein paar Mods für klassische Rollenspiele.",
               {"retro", "mods", "spielstände"},
               "game",
               demo_folder("Retro-Spiele", {{"saves/slot1.sav", 65536},
                                            {"saves/slot2.sav", 65536},
                                            {"mods/bessere_texturen.zip", 48211333},
                                            {"mods/deutsche_texte.zip", 2210004},
                                            {"anleitung.txt", 3310}}),
               {{{M::Threema, "FUCHS88K"}, {M::Matrix, "@flinker_fuchs:matrix.org"}}},
               49});
  d.push_back({"d-6e3k8m",
               Kind::Want,
               "ShizukanaSora23",
               "ja",
               "ピアノ曲の楽譜を探しています",
               "初心者向けのクラシックピアノ曲の楽譜を探しています。",
               {"ピアノ", "楽譜", "クラシック"},
               "music",
               std::nullopt,
               {{{M::Line, "sora_piano"}, {M::Email, "sora.piano@example.jp"}}},
               75});
  d.push_back({"d-7g9p2r",
               Kind::Offer,
               "CongmingXiongmao56",
               "zh",
               "前端开发学习资料合集",
               "整理好的前端开发学习资料，包括示例代码和练习项目。",
               {"前端", "编程", "教程"},
               "dev",
               demo_folder("前端学习资料", {{"示例/index.html", 4210},
                                            {"示例/style.css", 2877},
                                            {"示例/app.js", 9120},
                                            {"练习/todo/index.html", 3011},
                                            {"练习/todo/app.js", 7402},
                                            {"说明.md", 1890}}),
               {{{M::WeChat, "xiongmao_dev"}, {M::Email, "xiongmao.dev@example.cn"}}},
               98});
  d.push_back({"d-8h4s6v",
               Kind::Want,
               "CoelhoFeliz45",
               "pt",
               "Procuro fotos antigas da minha cidade",
               "Procuro fotografias antigas do centro da cidade, de antes de 1990.",
               {"fotos", "história", "cidade"},
               "photo",
               std::nullopt,
               {{{M::Telegram, "@coelho_fotos"}, {M::Email, "coelho.fotos@example.com.br"}}},
               121});
  d.push_back({"d-9j5t7x",
               Kind::Offer,
               "ChatCalme19",
               "fr",
               "Partitions de chansons françaises",
               "Partitions pour guitare et chant de chansons françaises classiques.",
               {"partitions", "guitare", "chanson"},
               "music",
               demo_folder("Partitions", {{"guitare/la_mer.pdf", 312004},
                                          {"guitare/la_vie_en_rose.pdf", 298771},
                                          {"chant/paroles.pdf", 120330},
                                          {"index.txt", 822}}),
               {{{M::Email, "chat.partitions@example.fr"}, {M::Signal, "chat_calme.19"}}},
               146});
  return d;
}

}  // namespace

std::vector<Stored> demo_posts(std::int64_t now) {
  std::vector<Stored> out;
  for (auto& d : demos()) {
    Post p;
    p.id = std::string(d.id);
    p.kind = d.kind;
    p.nickname = std::string(d.nickname);
    p.lang = std::string(d.lang);
    p.title = std::string(d.title);
    p.note = std::string(d.note);
    p.tags = std::move(d.tags);
    p.category = std::string(d.category);
    p.folder = std::move(d.folder);
    p.contacts.assign(d.contacts.begin(), d.contacts.end());
    p.created_at = now - d.age_hours * 3600;
    p.url = std::string(kPostPrefix) + "/" + p.id;
    out.push_back(Stored{std::move(p), new_token(), {}});
  }
  return out;
}

}  // namespace zelto_share::api::local
