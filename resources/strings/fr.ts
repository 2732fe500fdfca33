<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>Localizable</name>
    <message><source>all.back</source><translation>Retour</translation></message>
    <message><source>home.match_my_favourite.title</source><translation>COMME MON PARFUM PRÉFÉRÉ</translation></message>
    <message><source>home.match_my_favourite.body</source><translation>Indiquez le parfum que vous aimez et découvrez de nouvelles fragrances au même caractère.</translation></message>
    <message><source>home.explore_families.title</source><translation>EXPLORER LES FAMILLES</translation></message>
    <message><source>home.explore_families.body</source><translation>Faites tourner la roue des parfums et explorez les quatorze familles olfactives.</translation></message>
    <message><source>home.search_by_scent.title</source><translation>RECHERCHER PAR NOTE</translation></message>
    <message><source>home.search_by_scent.body</source><translation>Choisissez un ingrédient que vous aimez, de la rose à la vanille, et trouvez les parfums construits autour de lui.</translation></message>
    <message><source>home.browse_by_style.title</source><translation>PARCOURIR PAR STYLE</translation></message>
    <message><source>home.browse_by_style.body</source><translation>Du frais au sensuel : trouvez l'humeur qui vous ressemble.</translation></message>
    <message><source>home.search_by_brand.title</source><translation>RECHERCHER PAR MARQUE</translation></message>
    <message><source>home.search_by_brand.body</source><translation>Accédez directement aux parfums de votre maison préférée.</translation></message>
    <message><source>intro.title</source><translation>BIENVENUE CHEZ %@</translation></message>
    <message><source>intro.body</source><translation>Trouvez votre prochain parfum en quelques gestes. Recherchez un parfum que vous aimez déjà, explorez les familles olfactives ou parcourez les styles, puis demandez à notre équipe de vous le faire essayer.</translation></message>
    <message><source>intro.get_started</source><translation>Commencer</translation></message>
    <message><source>intro.brought_to_you</source><translation>Votre guide des parfums · © %d</translation></message>
    <message><source>out_of_order.title</source><translation>HORS SERVICE</translation></message>
    <message><source>out_of_order.body</source><translation>Ce guide des parfums n'est pas disponible pour le moment. Veuillez vous adresser à un membre de notre équipe.</translation></message>
    <message><source>match_my_favourite_perfume.search_box</source><translation>Saisissez le nom d'un parfum que vous aimez</translation></message>
    <message><source>search_by_brand.search_box</source><translation>Saisissez un nom de marque</translation></message>
    <message><source>search_by_scent.search_box</source><translation>Saisissez un ingrédient, par exemple rose ou vanille</translation></message>
    <message><source>results.brand.title</source><translation>Parfums de %@</translation></message>
    <message><source>results.note.title</source><translation>Parfums avec la note %@</translation></message>
    <message><source>results.scent.title</source><translation>Sélection : %@</translation></message>
    <message><source>explore.water.title</source><translation>Aquatique</translation></message>
    <message><source>explore.water.body</source><translation>Pur et aérien comme une brise marine : les notes aquatiques et ozoniques apportent la fraîcheur de l'eau et du grand air.</translation></message>
    <message><source>explore.green.title</source><translation>Vert</translation></message>
    <message><source>explore.green.body</source><translation>Feuilles croquantes, herbe coupée et galbanum : des parfums vifs et naturels, pleins de l'énergie d'un jardin au printemps.</translation></message>
    <message><source>explore.fruity.title</source><translation>Fruité</translation></message>
    <message><source>explore.fruity.body</source><translation>Juteux et joyeux : pêche, poire, fruits rouges et fruits exotiques pour un sillage lumineux et espiègle.</translation></message>
    <message><source>explore.floral.title</source><translation>Floral</translation></message>
    <message><source>explore.floral.body</source><translation>Le cœur de la parfumerie : de frais bouquets de rose, de jasmin, de pivoine et de muguet.</translation></message>
    <message><source>explore.soft_floral.title</source><translation>Floral doux</translation></message>
    <message><source>explore.soft_floral.body</source><translation>Poudré et tendre : des fleurs douces, l'iris et les aldéhydes enveloppés d'un voile délicat et réconfortant.</translation></message>
    <message><source>explore.floral_oriental.title</source><translation>Floral oriental</translation></message>
    <message><source>explore.floral_oriental.body</source><translation>De riches fleurs blanches rencontrent les épices chaudes et l'ambre : un parfum radieux, féminin et inoubliable.</translation></message>
    <message><source>explore.soft_oriental.title</source><translation>Oriental doux</translation></message>
    <message><source>explore.soft_oriental.body</source><translation>Encens doux, ambre et vanille avec une touche florale : chaleureux, enveloppant et sensuel.</translation></message>
    <message><source>explore.oriental.title</source><translation>Oriental</translation></message>
    <message><source>explore.oriental.body</source><translation>Profond, opulent et exotique : des résines, des épices et de la vanille qui illuminent la peau.</translation></message>
    <message><source>explore.woody_oriental.title</source><translation>Boisé oriental</translation></message>
    <message><source>explore.woody_oriental.body</source><translation>Des bois précieux au cœur chaud et épicé : santal, patchouli et ambre en parfait équilibre.</translation></message>
    <message><source>explore.woods.title</source><translation>Boisé</translation></message>
    <message><source>explore.woods.body</source><translation>Cèdre, santal et vétiver : des bois secs et élégants, d'une force tranquille.</translation></message>
    <message><source>explore.mossy_woods.title</source><translation>Boisé mousse</translation></message>
    <message><source>explore.mossy_woods.body</source><translation>Mousse de chêne, ambre et bois : l'élégance intemporelle du chypre classique.</translation></message>
    <message><source>explore.dry_woods.title</source><translation>Bois secs</translation></message>
    <message><source>explore.dry_woods.body</source><translation>Bois fumés, cuir et notes grillées : audacieux, secs et pleins de caractère.</translation></message>
    <message><source>explore.aromatic.title</source><translation>Aromatique</translation></message>
    <message><source>explore.aromatic.body</source><translation>Lavande, romarin, sauge et herbes fraîches : net, assuré et classique.</translation></message>
    <message><source>explore.citrus.title</source><translation>Hespéridé</translation></message>
    <message><source>explore.citrus.body</source><translation>Bergamote, citron et mandarine : pétillant, tonique et plein de soleil.</translation></message>
    <message><source>wheel.see_all</source><translation>TOUT VOIR</translation></message>
    <message><source>fragrance.view_pyramid</source><translation>Voir la pyramide</translation></message>
    <message><source>fragrance.view_bottle</source><translation>Voir le flacon</translation></message>
    <message><source>fragrance.new_fragrance</source><translation>NOUVEAU</translation></message>
    <message><source>fragrance.online_only</source><translation>EN LIGNE UNIQUEMENT</translation></message>
    <message><source>fragrance.similar_fragrances</source><translation>VOUS AIMEREZ AUSSI</translation></message>
    <message><source>fragrance.sex.feminine.button_scent</source><translation>Ses parfums à elle</translation></message>
    <message><source>fragrance.sex.masculine.button_scent</source><translation>Ses parfums à lui</translation></message>
    <message><source>fragrance.sex.shared.button_scent</source><translation>Parfums à partager</translation></message>
    <message><source>not_stocked.recommendations.title</source><translation>NOUS AVONS CE QU'IL VOUS FAUT</translation></message>
    <message><source>not_stocked.recommended</source><translation>Ce parfum n'est pas disponible dans notre boutique, mais nos experts vous recommandent ces parfums proches, à découvrir dès aujourd'hui.</translation></message>
    <message><source>not_stocked.new_match</source><translation>AUTRES SUGGESTIONS</translation></message>
    <message><source>not_stocked.based_on</source><translation>Sélection inspirée de [Fragrance] by [Brand]</translation></message>
    <message><source>Delicious</source><translation>Gourmand</translation></message>
    <message><source>Earthy</source><translation>Terreux</translation></message>
    <message><source>Elegant</source><translation>Élégant</translation></message>
    <message><source>Fresh</source><translation>Frais</translation></message>
    <message><source>Fun &amp; Fruity</source><translation>Fruité et pétillant</translation></message>
    <message><source>Romantic</source><translation>Romantique</translation></message>
    <message><source>Sensual</source><translation>Sensuel</translation></message>
    <message><source>Suave</source><translation>Raffiné</translation></message>
    <message><source>share.email</source><translation>E-mail</translation></message>
    <message><source>share.print</source><translation>Imprimer</translation></message>
    <message><source>share.phone</source><translation>Sur mon téléphone</translation></message>
    <message><source>mail.title</source><translation>Envoyer ce parfum par e-mail</translation></message>
    <message><source>mail.to</source><translation>À</translation></message>
    <message><source>mail.subject</source><translation>Objet</translation></message>
    <message><source>mail.send</source><translation>Envoyer</translation></message>
    <message><source>mail.cancel</source><translation>Annuler</translation></message>
    <message><source>mail.done</source><translation>Terminé</translation></message>
    <message><source>mail.sending</source><translation>Envoi en cours…</translation></message>
    <message><source>mail.sent</source><translation>Votre e-mail a été envoyé.</translation></message>
    <message><source>mail.not_sent</source><translation>Notre messagerie ne fonctionne pas pour le moment. Veuillez demander à un membre de notre équipe.</translation></message>
    <message><source>mail.invalid_recipient</source><translation>Veuillez saisir une adresse e-mail valide.</translation></message>
    <message><source>mail.recipient_refused</source><translation>Cette adresse n'a pas été acceptée. Veuillez la vérifier.</translation></message>
    <message><source>mail.try_later</source><translation>Votre e-mail n'a pas pu être envoyé pour l'instant. Veuillez réessayer dans quelques minutes.</translation></message>
    <message><source>print.title</source><translation>Imprimer ce parfum</translation></message>
    <message><source>print.printer</source><translation>Imprimante</translation></message>
    <message><source>print.copies</source><translation>Copies</translation></message>
    <message><source>print.print</source><translation>Imprimer</translation></message>
    <message><source>print.cancel</source><translation>Annuler</translation></message>
    <message><source>print.no_printer</source><translation>Aucune imprimante n'est disponible.</translation></message>
    <message><source>print.failed</source><translation>La page n'a pas pu être imprimée. Demandez à un membre de notre équipe.</translation></message>
    <message><source>print.top_notes</source><translation>Notes de tête</translation></message>
    <message><source>print.heart_notes</source><translation>Notes de cœur</translation></message>
    <message><source>print.base_notes</source><translation>Notes de fond</translation></message>
    <message><source>print.accords</source><translation>Accords</translation></message>
    <message><source>phone.caption</source><translation>Scannez avec l'appareil photo de votre téléphone pour retrouver ce parfum sur notre site.</translation></message>
    <message><source>fragrance.about_fragrance</source><translation>À propos de ce parfum</translation></message>
    <message><source>timeout.title</source><translation>Avez-vous besoin de plus de temps ?</translation></message>
    <message><source>timeout.message</source><translation>La borne revient à l'écran d'accueil dans %@ secondes.</translation></message>
    <message><source>timeout.more_time</source><translation>J'ai besoin de plus de temps</translation></message>
    <message><source>access.role.button</source><translation>bouton</translation></message>
    <message><source>access.role.text_field</source><translation>champ de texte</translation></message>
    <message><source>access.role.list</source><translation>liste</translation></message>
    <message><source>access.role.list_item</source><translation>élément de liste</translation></message>
    <message><source>access.role.key</source><translation>touche</translation></message>
    <message><source>access.role.wheel</source><translation>roue, tournez avec gauche et droite</translation></message>
    <message><source>access.state.selected</source><translation>sélectionné</translation></message>
    <message><source>access.state.unavailable</source><translation>indisponible</translation></message>
    <message><source>access.home</source><translation>Accueil</translation></message>
    <message><source>access.share</source><translation>Envoyer ou imprimer cette page</translation></message>
    <message><source>access.back</source><translation>Retour</translation></message>
    <message><source>access.help</source><translation>Les flèches déplacent, sélection choisit, retour revient en arrière, aide répète où vous êtes.</translation></message>
    <message><source>access.volume</source><translation>Volume %@ pour cent</translation></message>
    <message><source>access.large_text.on</source><translation>Grands caractères activés</translation></message>
    <message><source>access.large_text.off</source><translation>Grands caractères désactivés</translation></message>
    <message><source>access.screen.intro_view</source><translation>Bienvenue</translation></message>
    <message><source>access.screen.home_view</source><translation>Accueil</translation></message>
    <message><source>access.screen.search_view</source><translation>Recherche</translation></message>
    <message><source>access.screen.results_view</source><translation>Résultats</translation></message>
    <message><source>access.screen.fragrance_detail_view</source><translation>Détails du parfum</translation></message>
    <message><source>access.screen.pyramid_view</source><translation>Notes du parfum</translation></message>
    <message><source>access.screen.not_stocked_view</source><translation>Pas en stock</translation></message>
    <message><source>access.screen.wheel_view</source><translation>Roue des parfums</translation></message>
    <message><source>access.screen.style_view</source><translation>Styles</translation></message>
    <message><source>access.screen.style_fragrances_view</source><translation>Parfums du style</translation></message>
    <message><source>access.items</source><translation>%@ éléments</translation></message>
    <message><source>access.keyboard</source><translation>Clavier, sélection pour entrer dans ses touches</translation></message>
    <message><source>access.list.resultsTableView</source><translation>Résultats de la recherche</translation></message>
    <message><source>access.list.fragrancesCollectionView</source><translation>Parfums</translation></message>
    <message><source>access.list.collectionView</source><translation>Styles</translation></message>
    <message><source>access.list.pyramidTableView</source><translation>Notes</translation></message>
    <message><source>access.mail_recipient</source><translation>Votre adresse e-mail</translation></message>
    <message><source>access.clear_text</source><translation>Effacer le texte</translation></message>
    <message><source>access.key_space</source><translation>espace</translation></message>
    <message><source>access.key_backspace</source><translation>effacer</translation></message>
    <message><source>access.key_hide</source><translation>masquer le clavier</translation></message>
    <message><source>access.key_amp</source><translation>esperluette</translation></message>
    <message><source>access.key_apos</source><translation>apostrophe</translation></message>
    <message><source>access.key_hyphen</source><translation>trait d'union</translation></message>
    <message><source>access.key_period</source><translation>point</translation></message>
    <message><source>access.key_at</source><translation>arobase</translation></message>
    <message><source>access.key_lowbar</source><translation>tiret bas</translation></message>
</context>
</TS>
