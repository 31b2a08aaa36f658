// The texts of the about box: one line per entry, its first character the
// command (C centred, L left, R right, T title, P picture, V version, ~
// the engine's about text). The texts are the game's 8-bit text (Windows
// Latin 1): each accented letter is written as its code.
#include "about_box.h"

namespace {

const char kAbout[][kAboutLineSize] = {
    "C",
    "V",
    "C",
    "CQuorvin",
    "C",
    "Cun programme d'\xE9" "checs",
    "Cpour le bureau",
    "C",
    "T Le jeu",
    "LJouez contre des adversaires",
    "Lde tous niveaux, apprenez avec",
    "Lle professeur, analysez vos",
    "Lparties et jouez en r\xE9" "seau.",
    "C",
    "T Le moteur",
    "LUn moteur d'\xE9" "checs s\xE9" "par\xE9",
    "Lr\xE9" "fl\xE9" "chit pour chaque",
    "Ladversaire de l'ordinateur.",
    "C",
    "RMerci de jouer !",
    "C",
};

const char kCredits[][kAboutLineSize] = {
    "C",
    "CR\xE9" "alisation",
    "C",
    "T Programmation",
    "CL'\xE9" "quipe Quorvin",
    "C",
    "T Moteur",
    "~",
    "C",
    "C",
    "T Graphismes",
    "CLes pi\xE8" "ces dessin\xE9" "es",
    "Cd'apres des dessins libres",
    "C",
    "T Sons",
    "CSons faits \xE0" " la main",
    "C",
    "T Remerciements",
    "C\xC0" " tous les joueurs",
    "Cqui ont essay\xE9" " le jeu",
    "C",
};

const char kHistory[][kAboutLineSize] = {
    "C",
    "CUne petite histoire",
    "Cdes \xE9" "checs",
    "C",
    "T Origines",
    "LLe jeu vient d'Inde, o\xF9" " il",
    "Ls'appelait chaturanga,",
    "Lvers le sixi\xE8" "me si\xE8" "cle.",
    "C",
    "T Perse",
    "LIl passe en Perse et prend",
    "Lle nom de chatrang.",
    "C",
    "T Europe",
    "LAu Moyen \xC2" "ge, il gagne",
    "Ll'Europe par l'Espagne",
    "Let l'Italie.",
    "C",
    "T La dame",
    "LVers 1475, la dame devient",
    "Lla pi\xE8" "ce la plus forte.",
    "C",
    "T Aujourd'hui",
    "LLes ordinateurs jouent",
    "Lmieux que les champions.",
    "C",
};

template <std::size_t N>
AboutTextList ListOf(const char (&lines)[N][kAboutLineSize]) {
  return {lines, static_cast<int>(N)};
}

}  // namespace

AboutTextList aboutTextList() { return ListOf(kAbout); }
AboutTextList aboutCreditsList() { return ListOf(kCredits); }
AboutTextList aboutHistoryList() { return ListOf(kHistory); }
