# The application's texts in French, the data set's language.
# Generated lists are numbered in the comments; each item's role is the
# one the code that reads it gives.

# Version lines of the about panel: 1 the version (%s: its number), 3 the line under it.
resource 'STR#' 1000 "Versions" {
  strings
    "%s"  # 1
    "Quorvin"  # 2
    "Le jeu d'échecs de Brevane"  # 3
}

# Web pages: the product, support, updates and the help page (item 4).
resource 'STR#' 1001 "Addresses" {
  strings
    "https://quorvin.brevane.example/"  # 1
    "https://quorvin.brevane.example/support/"  # 2
    "https://quorvin.brevane.example/mises-a-jour/"  # 3
    "https://quorvin.brevane.example/support/assistance/"  # 4
}

# Messages of the error table 1000, by entry.
resource 'STR#' 1002 "Error Messages" {
  strings
    "Le fichier « %s » est introuvable."  # 1
    "Une erreur inattendue s'est produite."  # 2
    "Quorvin nécessite une version plus récente de Mac OS X."  # 3
    "La mémoire disponible est insuffisante."  # 4
    "Le fichier de préférences est illisible."  # 5
    "Quorvin nécessite une version plus récente de QuickTime."  # 6
    "La mémoire vidéo de votre carte graphique est insuffisante."  # 7
    "La mémoire vidéo de votre carte graphique est limitée."  # 8
    "Le passage en plein écran a échoué."  # 9
    "Ce mode d'affichage demande plus de mémoire vidéo que votre carte n'en possède."  # 10
    "Aucun écran compatible n'a été trouvé."  # 11
    "La quantité de mémoire vidéo ne peut pas être déterminée."  # 12
    "Le mode d'affichage choisi n'est plus disponible."  # 13
    "L'écran choisi n'est plus branché."  # 14
    "Le réglage du gamma a échoué."  # 15
    "La carte graphique a changé."  # 16
    "L'accélération 3D n'est pas disponible."  # 17
    "Le lissage des contours n'est pas disponible."  # 18
    "La fenêtre du jeu ne peut pas être créée."  # 19
    "Un fichier de données est endommagé."  # 20
    "Un fichier de données ne peut pas être copié."  # 21
    "Le dossier des préférences n'est pas accessible."  # 22
    "Votre logiciel de messagerie va s'ouvrir pour écrire au support de Quorvin."  # 23
    "La recherche de mises à jour a échoué."  # 24
    "Un rapport nommé « %s » existe déjà."  # 25
    "Ceci est une alerte d'essai."  # 26
    "Quorvin ne peut pas démarrer tant que l'environnement Classic est actif."  # 27
    "Votre carte graphique présente un problème connu avec Quorvin."  # 28
    "Votre processeur est trop lent pour Quorvin."  # 29
    "La mémoire de votre ordinateur est insuffisante pour Quorvin."  # 30
    "Les préférences ont été réinitialisées."  # 31
    "Quorvin doit redémarrer pour appliquer vos réglages."  # 32
    "Le dossier « %s » n'est pas modifiable."  # 33
    "Les droits d'accès n'ont pas pu être modifiés."  # 34
}

# Explanations of the error table 1000, by entry.
resource 'STR#' 1003 "Error Explanations" {
  strings
    "Réinstallez Quorvin pour le rétablir."  # 1
    "Quittez Quorvin puis relancez-le."  # 2
    "Version requise : %s ou ultérieure."  # 3
    "Quittez d'autres applications puis réessayez."  # 4
    "Les réglages par défaut seront utilisés."  # 5
    "Version requise : %s ou ultérieure."  # 6
    "Quorvin demande au moins %s Mo de mémoire vidéo ; %s Mo sont recommandés."  # 7
    "Le minimum est de %s Mo et %s Mo sont recommandés ; le jeu peut être lent."  # 8
    "Le jeu continue dans une fenêtre."  # 9
    "Le mode par défaut sera utilisé."  # 10
    "Vérifiez le branchement de vos écrans."  # 11
    "Mettez à jour le système ou le pilote de votre carte graphique."  # 12
    "Choisissez un autre mode dans les options."  # 13
    "Choisissez un autre écran dans les options."  # 14
    "Le gamma du système reste en vigueur."  # 15
    "Les réglages vidéo ont été remis à zéro."  # 16
    "Le jeu sera lent."  # 17
    "Le lissage est désactivé."  # 18
    "Quittez Quorvin puis relancez-le."  # 19
    "Réinstallez Quorvin pour le réparer."  # 20
    "Le fichier livré avec Quorvin sera utilisé."  # 21
    "Vérifiez les droits d'accès de votre dossier Préférences."  # 22
    "Décrivez votre problème et joignez le rapport d'assistance."  # 23
    "Vérifiez votre connexion à Internet."  # 24
    "Voulez-vous le remplacer ?"  # 25
    "Les alertes d'erreur s'affichent correctement."  # 26
    "Quittez Classic puis relancez Quorvin."  # 27
    "Le jeu peut s'afficher incorrectement. Consultez notre site pour en savoir plus."  # 28
    "Quorvin demande un processeur d'au moins %s MHz."  # 29
    "Quorvin demande au moins %s Mo de mémoire."  # 30
    "Vos réglages précédents étaient illisibles."  # 31
    "Quorvin va se fermer puis se relancer."  # 32
    "Autorisez-vous Quorvin à élargir ses droits d'accès ? Un mot de passe d'administrateur vous sera demandé."  # 33
    "Certains fichiers restent en lecture seule."  # 34
}

# Labels: 64 the publisher line, 80 language, 83 controller, 84 no controller, 90 the developer line.
resource 'STR#' 1004 "Labels" {
  strings
    ""  # 1
    ""  # 2
    ""  # 3
    ""  # 4
    ""  # 5
    ""  # 6
    ""  # 7
    ""  # 8
    ""  # 9
    ""  # 10
    ""  # 11
    ""  # 12
    ""  # 13
    ""  # 14
    ""  # 15
    ""  # 16
    ""  # 17
    ""  # 18
    ""  # 19
    ""  # 20
    ""  # 21
    ""  # 22
    ""  # 23
    ""  # 24
    ""  # 25
    ""  # 26
    ""  # 27
    ""  # 28
    ""  # 29
    ""  # 30
    ""  # 31
    ""  # 32
    ""  # 33
    ""  # 34
    ""  # 35
    ""  # 36
    ""  # 37
    ""  # 38
    ""  # 39
    ""  # 40
    ""  # 41
    ""  # 42
    ""  # 43
    ""  # 44
    ""  # 45
    ""  # 46
    ""  # 47
    ""  # 48
    ""  # 49
    ""  # 50
    ""  # 51
    ""  # 52
    ""  # 53
    ""  # 54
    ""  # 55
    ""  # 56
    ""  # 57
    ""  # 58
    ""  # 59
    ""  # 60
    ""  # 61
    ""  # 62
    ""  # 63
    "Édité par Brevane"  # 64
    ""  # 65
    ""  # 66
    ""  # 67
    ""  # 68
    ""  # 69
    ""  # 70
    ""  # 71
    ""  # 72
    ""  # 73
    ""  # 74
    ""  # 75
    ""  # 76
    ""  # 77
    ""  # 78
    ""  # 79
    "Langue :"  # 80
    ""  # 81
    ""  # 82
    "Manette :"  # 83
    "Aucune manette particulière"  # 84
    ""  # 85
    ""  # 86
    ""  # 87
    ""  # 88
    ""  # 89
    "Développé par Brevane"  # 90
}

# The default language's code.
resource 'STR#' 1005 "Default Language" {
  strings
    "1"  # 1
}

# Texts the game asks of the shell: the manual's and the help's file names,
# the save-format names and the file chooser's titles and messages.
resource 'STR#' 1006 "Game Texts" {
  strings
    "Manuel de Quorvin.html"  # 1 the manual, in the data folder
    "Aide de Quorvin.html"  # 2 the help document, in the data folder
    "Partie Quorvin"  # 3 save formats: a saved game
    "Partie PGN"  # 4
    "Texte (coups)"  # 5 the two text exports of a game
    "Texte (coups et commentaires)"  # 6
    "Tournoi Quorvin"  # 7
    "Personnalité"  # 8
    "Livre d'ouvertures"  # 9
    "Disposition des fenêtres"  # 10
    "Base de parties"  # 11
    "Image BMP"  # 12
    "Programme"  # 13
    "Tous les fichiers"  # 14
    "Nouvelle base de parties"  # 15 file chooser titles and messages
    "Nommez la nouvelle base de parties."  # 16
    "Ouvrir une base de parties"  # 17
    "Choisissez la base de parties à ouvrir."  # 18
    "Ouvrir un fichier PGN"  # 19
    "Choisissez le fichier PGN à ouvrir."  # 20
    "Exporter en PGN"  # 21
    "Nommez le fichier PGN où exporter."  # 22
    "Ouvrir"  # 23
    "Choisissez le fichier à ouvrir."  # 24
    "Enregistrer"  # 25
    "Nommez le fichier à enregistrer."  # 26
}

# The options dialog and its panels; 74 is the away message.
resource 'STR#' 1008 "Options" {
  strings
    "Écran"  # 1
    "Choisissez l'écran de Quorvin :"  # 2
    "Vidéo"  # 3
    "Affichage"  # 4
    "Résolution :"  # 5
    "Couleurs :"  # 6
    "Fréquence :"  # 7
    "Lissage :"  # 8
    "Aucun lissage"  # 9
    "2 échantillons"  # 10
    "4 échantillons"  # 11
    "Démarrage"  # 12
    "Rechercher automatiquement les mises à jour"  # 13
    "Afficher cette fenêtre au prochain démarrage"  # 14
    "Maintenez la touche Commande au démarrage pour revoir cette fenêtre."  # 15
    "Essais"  # 16
    "Afficher les statistiques"  # 17
    "Coin :"  # 18
    "En haut à gauche"  # 19
    "En haut à droite"  # 20
    "En bas à gauche"  # 21
    "En bas à droite"  # 22
    "Débogage"  # 23
    "Plein écran"  # 24
    "Options de Quorvin"  # 25
    "OK"  # 26
    "Écrans disponibles"  # 27
    "Page du produit"  # 28
    "Afficher chaque alerte"  # 29
    "Quorvin va redémarrer pour appliquer vos réglages."  # 30
    "Annuler"  # 31
    "Assistance"  # 32
    "Le rapport d'assistance décrit votre ordinateur et votre installation. Il est enregistré sur le Bureau."  # 33
    "Notre site d'assistance répond aux questions les plus courantes."  # 34
    "Site d'assistance"  # 35
    "Pour plus d'aide, créez un rapport et envoyez-le par courrier à notre équipe d'assistance."  # 36
    "Créer un rapport"  # 37
    ""  # 38
    "Écrire au support"  # 39
    "Quorvin peut rechercher une version plus récente à chaque démarrage."  # 40
    "Seul le numéro de version est envoyé : rien de personnel ne quitte votre ordinateur."  # 41
    "La page du produit donne les dernières nouvelles."  # 42
    "Adresse du support : %s"  # 43
    "Le rapport a été enregistré sur le Bureau."  # 44
    "Bureau"  # 45
    "%d x %d"  # 46
    "%s Hz"  # 47
    "(étiré)"  # 48
    "Couleurs du bureau"  # 49
    "Milliers de couleurs"  # 50
    "Millions de couleurs"  # 51
    "Paramètres"  # 52
    "Arguments"  # 53
    "Réglages ponctuels"  # 54
    "Utiliser la ligne de commande"  # 55
    "Avancé"  # 56
    "Dernière recherche il y a %d jours."  # 57
    "Aucune recherche de mise à jour."  # 58
    "À propos"  # 59
    "Site web"  # 60
    "Crédits"  # 61
    "Fiche produit"  # 62
    "Rapport en cours…"  # 63
    "Le rapport n'a pas été enregistré."  # 64
    "Version du système"  # 65
    "Extras"  # 66
    "Quorvin peut mettre iTunes en pause pendant que vous jouez."  # 67
    "La musique reprend quand vous quittez Quorvin."  # 68
    "Mettre iTunes en pause"  # 69
    "Quorvin peut indiquer dans iChat que vous êtes absent."  # 70
    "Votre état redevient disponible quand vous quittez Quorvin."  # 71
    "Passer iChat en absent"  # 72
    "Message :"  # 73
    "Je joue aux échecs avec Quorvin"  # 74
    "Carte graphique"  # 75
    "Mémoire vidéo"  # 76
    "Régler le gamma"  # 77
    "Sombre"  # 78
    "Clair"  # 79
}

# Web address formats taking the product key (and list 1010 item 1); 5 the support mailbox.
resource 'STR#' 1009 "Web Formats" {
  strings
    "https://quorvin.brevane.example/%s/%s"  # 1
    "https://quorvin.brevane.example/%s/%s/aide"  # 2
    "https://quorvin.brevane.example/%s/mises-a-jour"  # 3
    "https://quorvin.brevane.example/%s/produit"  # 4
    "support-%s@brevane.example"  # 5
    "https://quorvin.brevane.example/%s/%s/produit"  # 6
}

# The platform's name in web addresses.
resource 'STR#' 1010 "Platform" {
  strings
    "mac"  # 1
}

# The debug panel's check boxes.
resource 'STR#' 1011 "Debug Options" {
  strings
    "Masquer tous les écrans en plein écran"  # 1
    "Fondu au passage en plein écran"  # 2
    "Rétablir la résolution en arrière-plan"  # 3
    "Libérer la souris en arrière-plan"  # 4
    "Afficher les alertes de vérification"  # 5
    "Faire une pause en arrière-plan"  # 6
    "Suspendre les minuteries en arrière-plan"  # 7
    "Couper le son en arrière-plan"  # 8
    "Suspendre les films en arrière-plan"  # 9
}

resource 'STR#' 1012 "Noms des langues" {
  strings
    "Anglais"  # 1
    "Français"  # 2
    "Allemand"  # 3
    "Italien"  # 4
    "Néerlandais"  # 5
    "Suédois"  # 6
    "Espagnol"  # 7
    "Danois"  # 8
    "Portugais"  # 9
    "Norvégien"  # 10
    "Hébreu"  # 11
    "Japonais"  # 12
    "Arabe"  # 13
    "Finnois"  # 14
    "Grec"  # 15
    "Islandais"  # 16
    "Maltais"  # 17
    "Turc"  # 18
    "Croate"  # 19
    "Chinois traditionnel"  # 20
    "Ourdou"  # 21
    "Hindi"  # 22
    "Thaï"  # 23
    "Coréen"  # 24
    "Lituanien"  # 25
    "Polonais"  # 26
    "Hongrois"  # 27
    "Estonien"  # 28
    "Letton"  # 29
    "Same"  # 30
    "Féroïen"  # 31
    "Persan"  # 32
    "Russe"  # 33
    "Chinois simplifié"  # 34
    "Flamand"  # 35
    "Irlandais"  # 36
    "Albanais"  # 37
    "Roumain"  # 38
    "Tchèque"  # 39
    "Slovaque"  # 40
    "Slovène"  # 41
    "Yiddish"  # 42
    "Serbe"  # 43
    "Macédonien"  # 44
    "Bulgare"  # 45
    "Ukrainien"  # 46
    "Biélorusse"  # 47
    "Ouzbek"  # 48
    "Kazakh"  # 49
    "Azéri"  # 50
    "Azéri arabe"  # 51
    "Arménien"  # 52
    "Géorgien"  # 53
    "Moldave"  # 54
    "Kirghiz"  # 55
    "Tadjik"  # 56
    "Turkmène"  # 57
    "Mongol"  # 58
    "Mongol cyrillique"  # 59
    "Pachto"  # 60
    "Kurde"  # 61
    "Cachemiri"  # 62
    "Sindhi"  # 63
    "Tibétain"  # 64
    "Népalais"  # 65
    "Sanskrit"  # 66
    "Marathi"  # 67
    "Bengali"  # 68
    "Assamais"  # 69
    "Goudjarati"  # 70
    "Pendjabi"  # 71
    "Oriya"  # 72
    "Malayalam"  # 73
    "Kannada"  # 74
    "Tamoul"  # 75
    "Télougou"  # 76
    "Cingalais"  # 77
    "Birman"  # 78
    "Khmer"  # 79
    "Lao"  # 80
    "Vietnamien"  # 81
    "Indonésien"  # 82
    "Tagalog"  # 83
    "Malais"  # 84
    "Malais arabe"  # 85
    "Amharique"  # 86
    "Tigrigna"  # 87
    "Oromo"  # 88
    "Somali"  # 89
    "Swahili"  # 90
    "Kinyarwanda"  # 91
    "Kirundi"  # 92
    "Nyanja"  # 93
    "Malgache"  # 94
    "Espéranto"  # 95
    "Langue 95"  # 96
    "Langue 96"  # 97
    "Langue 97"  # 98
    "Langue 98"  # 99
    "Personnalisée"  # 100
}


# Button texts of the error alerts.
resource 'STR#' 1013 "Alert Buttons" {
  strings
    "Remplacer"  # 1
    "Annuler"  # 2
    "Plus d'infos"  # 3
    "Autoriser"  # 4
    "Quitter"  # 5
}

