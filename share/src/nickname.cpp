/*
 * Makes up nicknames from word lists and checks the ones people type. suggest() picks a list by
 * language, scrambles the seed and cuts adjective, noun and two digits from the result, so the
 * same locale and seed give the same name. Its output fits is_valid(): the words are plain ASCII
 * letters, and the longest combination, in the "ko" lists, has 11 + 9 + 2 = 22 characters against
 * a limit of 24.
 */
#include "zelto_share/nickname.hpp"

#include "zelto_share/contact.hpp"

#include <array>
#include <span>
#include <vector>

namespace zelto_share::nickname {

namespace {

// One language's word lists. noun_first sets the order in which the two words are joined. The
// views point at string literals, which last for the whole run.
struct Words {
  std::string_view lang;
  bool noun_first;
  std::vector<std::string_view> adjectives;
  std::vector<std::string_view> nouns;
};

// The order of every list is part of what a seed gives.
const std::array<Words, 8>& tables() {
  // List lengths matter as much as their order, because suggest() takes remainders by them: one
  // word added at the end of a list changes the picks of most seeds for that language. New words
  // must be ASCII letters and short enough that adjective, noun and two digits stay within 24
  // characters. The "en" entry must stay first, as suggest() falls back to index 0. Lists may
  // differ in length but must not be empty, or the remainder would divide by zero.
  static const std::array<Words, 8> kTables{{
      {"en",
       false,
       {"Bright", "Calm",   "Clever",   "Cozy",    "Gentle",   "Happy",  "Jolly",
        "Kind",   "Lucky",  "Merry",    "Mellow",  "Quiet",    "Brave",  "Sunny",
        "Swift",  "Witty",  "Cheerful", "Curious", "Friendly", "Golden", "Silver",
        "Tidy",   "Breezy", "Humble",   "Nimble",  "Patient"},
       {"Otter",   "Falcon",  "Maple",   "River",  "Meadow", "Comet",  "Harbor",
        "Willow",  "Panda",   "Robin",   "Fox",    "Owl",    "Pebble", "Cloud",
        "Lantern", "Sparrow", "Dolphin", "Badger", "Beacon", "Cedar",  "Orchid",
        "Rabbit",  "Tiger",   "Whale",   "Island", "Garden", "Acorn",  "Puffin"}},
      {"ko",
       false,
       {"Balgeun",     "Malgeun",    "Pureun",    "Dajeonghan",  "Yonggamhan", "Haengbokan",
        "Jaemiinneun", "Ttatteutan", "Sinnaneun", "Chakan",      "Yeppeun",    "Gwiyeoun",
        "Hwanhan",     "Pogeunhan",  "Saeroun",   "Ttokttokan",  "Binnaneun",  "Jeulgeoun",
        "Hayan",       "Noran",      "Ppareun",   "Chinjeolhan", "Sunsuhan",   "Areumdaun",
        "Pyeonanhan",  "Bujireonhan"},
       {"Haneul", "Bada",     "Byeol",    "Dal",     "Namu",   "Kkot",   "Baram",
        "Gureum", "Sup",      "San",      "Gang",    "Gorae",  "Yeou",   "Tokki",
        "Gom",    "Horangi",  "Dolgorae", "Bom",     "Gaeul",  "Gyeoul", "Haebaragi",
        "Nabi",   "Saebyeok", "Noeul",    "Mujigae", "Sonamu", "Pado",   "Yeonpil"}},
      {"ja",
       false,
       {"Akarui",     "Yasashii",   "Genkina", "Shizukana",  "Tanoshii", "Kawaii",  "Aoi",
        "Shiroi",     "Atatakai",   "Hayai",   "Kashikoi",   "Sunaona",  "Kireina", "Odayakana",
        "Sawayakana", "Nodokana",   "Ureshii", "Tsuyoi",     "Marui",    "Hiroi",   "Fushigina",
        "Kagayaku",   "Nigiyakana", "Yukaina", "Hogarakana", "Mabushii"},
       {"Sora",   "Umi",  "Hoshi",   "Tsuki", "Kaze", "Kumo", "Mori",   "Yama",  "Kawa",   "Hana",
        "Sakura", "Neko", "Kitsune", "Usagi", "Kuma", "Tori", "Kame",   "Iruka", "Kujira", "Taiyo",
        "Niji",   "Yuki", "Haru",    "Natsu", "Aki",  "Fuyu", "Hotaru", "Tanuki"}},
      {"zh",
       false,
       {"Kuaile",  "Wenrou",   "Mingliang", "Congming", "Yonggan",   "Anjing",   "Keai",
        "Wennuan", "Qinglang", "Qingxin",   "Huopo",    "Shanliang", "Meili",    "Tianmei",
        "Xingfu",  "Kaixin",   "Qinlao",    "Youya",    "Jinse",     "Pingjing", "Chunzhen",
        "Leguan",  "Haoqi",    "Shenqi",    "Ziyou",    "Qingsong"},
       {"Xiaoniao", "Tiankong", "Dahai",   "Xingxing", "Yueliang", "Baiyun",  "Senlin",
        "Gaoshan",  "Xiaohe",   "Huaduo",  "Xiongmao", "Xiaomao",  "Tuzi",    "Haitun",
        "Jingyu",   "Hudie",    "Songshu", "Taiyang",  "Caihong",  "Weifeng", "Chuntian",
        "Qiutian",  "Xuehua",   "Lianhua", "Zhuzi",    "Qingting", "Mogu",    "Pingguo"}},
      {"de",
       false,
       {"Flinker",      "Munterer", "Froher",     "Kluger",   "Mutiger",      "Ruhiger",
        "Sanfter",      "Heiterer", "Wacher",     "Lustiger", "Freundlicher", "Tapferer",
        "Gemuetlicher", "Heller",   "Kuehner",    "Schlauer", "Geduldiger",   "Neugieriger",
        "Sonniger",     "Leiser",   "Fleissiger", "Goldener", "Silberner",    "Treuer",
        "Freier",       "Bunter"},
       {"Fuchs", "Igel",  "Adler",  "Baer",    "Wolf",    "Hase",   "Dachs",  "Falke",
        "Biber", "Luchs", "Otter",  "Rabe",    "Specht",  "Stern",  "Mond",   "Wind",
        "Fluss", "Berg",  "Wald",   "Ahorn",   "Kiesel",  "Komet",  "Himmel", "Baum",
        "Apfel", "Fink",  "Delfin", "Pinguin", "Kranich", "Schwan", "Spatz",  "Hirsch"}},
      {"es",
       true,
       {"Alegre",   "Valiente", "Feliz", "Amable",  "Veloz",   "Brillante", "Elegante",
        "Dulce",    "Libre",    "Noble", "Fuerte",  "Agil",    "Gentil",    "Leal",
        "Audaz",    "Azul",     "Verde", "Cordial", "Jovial",  "Genial",    "Sonriente",
        "Paciente", "Tenaz",    "Fiel",  "Suave",   "Radiante"},
       {"Gato",   "Zorro",   "Delfin", "Halcon", "Buho",   "Conejo", "Oso",
        "Lobo",   "Colibri", "Rio",    "Mar",    "Sol",    "Cielo",  "Bosque",
        "Arbol",  "Faro",    "Cometa", "Lucero", "Jardin", "Tigre",  "Leon",
        "Pajaro", "Girasol", "Viento", "Mango",  "Panda",  "Libro",  "Lapiz"}},
      {"pt",
       true,
       {"Alegre",   "Valente", "Feliz", "Amavel",  "Veloz",   "Brilhante", "Elegante",
        "Doce",     "Livre",   "Nobre", "Forte",   "Agil",    "Gentil",    "Leal",
        "Audaz",    "Azul",    "Verde", "Cordial", "Jovial",  "Genial",    "Sorridente",
        "Paciente", "Tenaz",   "Fiel",  "Suave",   "Radiante"},
       {"Gato",    "Raposa",    "Golfinho", "Falcao",  "Coruja", "Coelho", "Urso",
        "Lobo",    "Beijaflor", "Rio",      "Mar",     "Sol",    "Ceu",    "Bosque",
        "Arvore",  "Farol",     "Cometa",   "Estrela", "Jardim", "Tigre",  "Leao",
        "Passaro", "Girassol",  "Vento",    "Manga",   "Panda",  "Livro",  "Tucano"}},
      {"fr",
       true,
       {"Agile",  "Aimable", "Brave",     "Calme",  "Celeste", "Docile",  "Drole",
        "Habile", "Libre",   "Rapide",    "Sage",   "Sincere", "Tendre",  "Tranquille",
        "Fidele", "Honnete", "Paisible",  "Sympa",  "Jaune",   "Magique", "Pacifique",
        "Solide", "Modeste", "Splendide", "Lucide", "Superbe"},
       {"Chat",   "Renard",  "Dauphin", "Faucon", "Hibou",   "Lapin",    "Ours",
        "Loup",   "Colibri", "Ocean",   "Soleil", "Ciel",    "Arbre",    "Phare",
        "Comete", "Etoile",  "Jardin",  "Tigre",  "Lion",    "Oiseau",   "Tournesol",
        "Vent",   "Panda",   "Nuage",   "Erable", "Abeille", "Papillon", "Castor"}},
  }};
  return kTables;
}

// The SplitMix64 step: it spreads each seed bit over the whole word, so neighbouring seeds such as
// 1 and 2 give unrelated names. Unsigned overflow wraps by definition, so results are the same on
// every platform. Changing a constant or a shift changes the name of nearly every seed.
std::uint64_t splitmix(std::uint64_t seed) {
  std::uint64_t z = seed + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

// Deterministic: randomness, if wanted, has to come in through the seed.
std::string suggest(std::string_view locale, std::uint64_t seed) {
  const auto lang = contact::base_language(locale);
  // Start from the first table, so a language without its own lists gets English words. The
  // pointer stays valid because the tables are static.
  const Words* words = &tables()[0];
  for (const auto& t : tables()) {
    if (t.lang == lang) words = &t;
  }
  const std::uint64_t d = splitmix(seed);
  // The three picks read the mixed value from different bit positions, so they vary largely
  // independently. If d is 7 << 42, d % 26 is 6, (d >> 21) % 28 is 0 and the number is 7: in "en"
  // that gives "Jolly", "Otter" and "07", so "JollyOtter07".
  const auto adjective = words->adjectives[d % words->adjectives.size()];
  const auto noun = words->nouns[(d >> 21) % words->nouns.size()];
  const auto number = (d >> 42) % 100;
  std::string out;
  // For the same d, "es" puts the noun first and gives "GatoElegante07".
  out += words->noun_first ? noun : adjective;
  out += words->noun_first ? adjective : noun;
  // Both digits are written even below ten, so the number part is two characters wide: 7 becomes
  // "07".
  out += static_cast<char>('0' + number / 10);
  out += static_cast<char>('0' + number % 10);
  return out;
}

// Accepts 3 to 24 bytes of ASCII letters, digits, "-" and "_", starting with a letter. "Owl_7"
// passes; "7Owl" and "Al" do not. No trimming is done here, so the caller does that first.
bool is_valid(std::string_view t) {
  // Comes first because front() on an empty view is undefined.
  if (t.size() < 3 || t.size() > 24) return false;
  // Explicit ranges instead of isalpha() keep the answer free of the locale and fail every byte of
  // a multi-byte UTF-8 character, so "Zoë" is refused.
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(t.front())) return false;
  for (const char c : t) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
  }
  return true;
}

}  // namespace zelto_share::nickname
