<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message><source>all.back</source><translation>Back</translation></message>
    <message><source>home.match_my_favourite.title</source><translation>MATCH MY FAVOURITE</translation></message>
    <message><source>home.match_my_favourite.body</source><translation>Tell us the fragrance you love and discover new scents with the same character.</translation></message>
    <message><source>home.explore_families.title</source><translation>EXPLORE FAMILIES</translation></message>
    <message><source>home.explore_families.body</source><translation>Turn the fragrance wheel and explore the fourteen families of scent.</translation></message>
    <message><source>home.search_by_scent.title</source><translation>SEARCH BY SCENT</translation></message>
    <message><source>home.search_by_scent.body</source><translation>Choose an ingredient you love, from rose to vanilla, and find the fragrances built around it.</translation></message>
    <message><source>home.browse_by_style.title</source><translation>BROWSE BY STYLE</translation></message>
    <message><source>home.browse_by_style.body</source><translation>From fresh to sensual: find the mood that suits you.</translation></message>
    <message><source>home.search_by_brand.title</source><translation>SEARCH BY BRAND</translation></message>
    <message><source>home.search_by_brand.body</source><translation>Go straight to the fragrances of your favourite house.</translation></message>
    <message><source>intro.title</source><translation>WELCOME TO %@</translation></message>
    <message><source>intro.body</source><translation>Find your next fragrance in a few touches. Search for a scent you already love, explore the fragrance families or browse by style, then ask our team to try it.</translation></message>
    <message><source>intro.get_started</source><translation>Get started</translation></message>
    <message><source>intro.brought_to_you</source><translation>Your fragrance finder · © %d</translation></message>
    <message><source>out_of_order.title</source><translation>OUT OF ORDER</translation></message>
    <message><source>out_of_order.body</source><translation>This fragrance finder is not available at the moment. Please ask a member of our team.</translation></message>
    <message><source>match_my_favourite_perfume.search_box</source><translation>Type the name of a fragrance you love</translation></message>
    <message><source>search_by_brand.search_box</source><translation>Type a brand name</translation></message>
    <message><source>search_by_scent.search_box</source><translation>Type an ingredient, such as rose or vanilla</translation></message>
    <message><source>results.brand.title</source><translation>Fragrances by %@</translation></message>
    <message><source>results.note.title</source><translation>Fragrances with %@</translation></message>
    <message><source>results.scent.title</source><translation>%@ fragrances</translation></message>
    <message><source>explore.water.title</source><translation>Water</translation></message>
    <message><source>explore.water.body</source><translation>Clean and airy, like a sea breeze: aquatic and ozonic notes bring the freshness of water and open skies.</translation></message>
    <message><source>explore.green.title</source><translation>Green</translation></message>
    <message><source>explore.green.body</source><translation>Crisp leaves, cut grass and galbanum: lively, natural scents with the energy of a spring garden.</translation></message>
    <message><source>explore.fruity.title</source><translation>Fruity</translation></message>
    <message><source>explore.fruity.body</source><translation>Juicy and joyful: peach, pear, red berries and tropical fruit for a bright, playful trail.</translation></message>
    <message><source>explore.floral.title</source><translation>Floral</translation></message>
    <message><source>explore.floral.body</source><translation>The heart of perfumery: fresh bouquets of rose, jasmine, peony and lily of the valley.</translation></message>
    <message><source>explore.soft_floral.title</source><translation>Soft Floral</translation></message>
    <message><source>explore.soft_floral.body</source><translation>Powdery and tender: soft flowers, iris and aldehydes wrapped in a delicate, comforting veil.</translation></message>
    <message><source>explore.floral_oriental.title</source><translation>Floral Oriental</translation></message>
    <message><source>explore.floral_oriental.body</source><translation>Rich white flowers meet warm spices and amber: radiant, feminine and unforgettable.</translation></message>
    <message><source>explore.soft_oriental.title</source><translation>Soft Oriental</translation></message>
    <message><source>explore.soft_oriental.body</source><translation>Soft incense, amber and vanilla with a touch of flowers: warm, cosy and sensual.</translation></message>
    <message><source>explore.oriental.title</source><translation>Oriental</translation></message>
    <message><source>explore.oriental.body</source><translation>Deep, opulent and exotic: resins, spices and vanilla that glow on the skin.</translation></message>
    <message><source>explore.woody_oriental.title</source><translation>Woody Oriental</translation></message>
    <message><source>explore.woody_oriental.body</source><translation>Precious woods with a warm, spicy heart: sandalwood, patchouli and amber in perfect balance.</translation></message>
    <message><source>explore.woods.title</source><translation>Woods</translation></message>
    <message><source>explore.woods.body</source><translation>Cedar, sandalwood and vetiver: dry, elegant woods with quiet strength.</translation></message>
    <message><source>explore.mossy_woods.title</source><translation>Mossy Woods</translation></message>
    <message><source>explore.mossy_woods.body</source><translation>Oakmoss, amber and woods: the timeless elegance of the classic chypre.</translation></message>
    <message><source>explore.dry_woods.title</source><translation>Dry Woods</translation></message>
    <message><source>explore.dry_woods.body</source><translation>Smoky woods, leather and toasted notes: bold, dry and full of character.</translation></message>
    <message><source>explore.aromatic.title</source><translation>Aromatic</translation></message>
    <message><source>explore.aromatic.body</source><translation>Lavender, rosemary, sage and fresh herbs: clean, confident and classic.</translation></message>
    <message><source>explore.citrus.title</source><translation>Citrus</translation></message>
    <message><source>explore.citrus.body</source><translation>Bergamot, lemon and mandarin: sparkling, uplifting and full of sunshine.</translation></message>
    <message><source>wheel.see_all</source><translation>SEE ALL</translation></message>
    <message><source>fragrance.view_pyramid</source><translation>View pyramid</translation></message>
    <message><source>fragrance.view_bottle</source><translation>View bottle</translation></message>
    <message><source>fragrance.new_fragrance</source><translation>NEW</translation></message>
    <message><source>fragrance.online_only</source><translation>ONLINE ONLY</translation></message>
    <message><source>fragrance.similar_fragrances</source><translation>YOU MAY ALSO LIKE</translation></message>
    <message><source>fragrance.sex.feminine.button_scent</source><translation>Her matching scents</translation></message>
    <message><source>fragrance.sex.masculine.button_scent</source><translation>His matching scents</translation></message>
    <message><source>fragrance.sex.shared.button_scent</source><translation>Scents to share</translation></message>
    <message><source>not_stocked.recommendations.title</source><translation>WE HAVE SOMETHING FOR YOU</translation></message>
    <message><source>not_stocked.recommended</source><translation>We don't stock this fragrance in our shop, but our experts recommend these similar fragrances for you to discover today.</translation></message>
    <message><source>not_stocked.new_match</source><translation>SHOW ME OTHERS</translation></message>
    <message><source>not_stocked.based_on</source><translation>Based on %@</translation></message>
    <message><source>Delicious</source><translation>Delicious</translation></message>
    <message><source>Earthy</source><translation>Earthy</translation></message>
    <message><source>Elegant</source><translation>Elegant</translation></message>
    <message><source>Fresh</source><translation>Fresh</translation></message>
    <message><source>Fun &amp; Fruity</source><translation>Fun &amp; Fruity</translation></message>
    <message><source>Romantic</source><translation>Romantic</translation></message>
    <message><source>Sensual</source><translation>Sensual</translation></message>
    <message><source>Suave</source><translation>Suave</translation></message>
    <message><source>share.email</source><translation>E-mail</translation></message>
    <message><source>share.print</source><translation>Print</translation></message>
    <message><source>share.phone</source><translation>On my phone</translation></message>
    <message><source>mail.title</source><translation>Send this fragrance by e-mail</translation></message>
    <message><source>mail.to</source><translation>To</translation></message>
    <message><source>mail.subject</source><translation>Subject</translation></message>
    <message><source>mail.send</source><translation>Send</translation></message>
    <message><source>mail.cancel</source><translation>Cancel</translation></message>
    <message><source>mail.done</source><translation>Done</translation></message>
    <message><source>mail.sending</source><translation>Sending…</translation></message>
    <message><source>mail.sent</source><translation>Your e-mail has been sent.</translation></message>
    <message><source>mail.not_sent</source><translation>Our e-mail is not working at the moment. Please ask a member of our team.</translation></message>
    <message><source>mail.invalid_recipient</source><translation>Please enter one valid e-mail address.</translation></message>
    <message><source>mail.recipient_refused</source><translation>This address was not accepted. Please check it.</translation></message>
    <message><source>mail.try_later</source><translation>Your e-mail could not be sent just now. Please try again in a few minutes.</translation></message>
    <message><source>print.title</source><translation>Print this fragrance</translation></message>
    <message><source>print.printer</source><translation>Printer</translation></message>
    <message><source>print.copies</source><translation>Copies</translation></message>
    <message><source>print.print</source><translation>Print</translation></message>
    <message><source>print.cancel</source><translation>Cancel</translation></message>
    <message><source>print.no_printer</source><translation>No printer is available.</translation></message>
    <message><source>print.failed</source><translation>The page could not be printed. Please ask a member of our team.</translation></message>
    <message><source>print.top_notes</source><translation>Top notes</translation></message>
    <message><source>print.heart_notes</source><translation>Heart notes</translation></message>
    <message><source>print.base_notes</source><translation>Base notes</translation></message>
    <message><source>print.accords</source><translation>Accords</translation></message>
    <message><source>phone.caption</source><translation>Scan with your phone's camera to open this fragrance on our website.</translation></message>
    <message><source>fragrance.about_fragrance</source><translation>About this fragrance</translation></message>
    <message><source>timeout.title</source><translation>Do you need more time?</translation></message>
    <message><source>timeout.message</source><translation>The kiosk returns to the home screen in %@ seconds.</translation></message>
    <message><source>timeout.more_time</source><translation>I need more time</translation></message>
    <message><source>access.role.button</source><translation>button</translation></message>
    <message><source>access.role.text_field</source><translation>text field</translation></message>
    <message><source>access.role.list</source><translation>list</translation></message>
    <message><source>access.role.list_item</source><translation>list item</translation></message>
    <message><source>access.role.key</source><translation>key</translation></message>
    <message><source>access.role.wheel</source><translation>wheel, turn with left and right</translation></message>
    <message><source>access.state.selected</source><translation>selected</translation></message>
    <message><source>access.state.unavailable</source><translation>unavailable</translation></message>
    <message><source>access.home</source><translation>Home</translation></message>
    <message><source>access.share</source><translation>Send or print this page</translation></message>
    <message><source>access.back</source><translation>Back</translation></message>
    <message><source>access.help</source><translation>Arrow keys move, select chooses, back goes back, help repeats where you are.</translation></message>
    <message><source>access.volume</source><translation>Volume %@ percent</translation></message>
    <message><source>access.large_text.on</source><translation>Large text on</translation></message>
    <message><source>access.large_text.off</source><translation>Large text off</translation></message>
    <message><source>access.screen.intro_view</source><translation>Welcome</translation></message>
    <message><source>access.screen.home_view</source><translation>Home</translation></message>
    <message><source>access.screen.search_view</source><translation>Search</translation></message>
    <message><source>access.screen.results_view</source><translation>Results</translation></message>
    <message><source>access.screen.fragrance_detail_view</source><translation>Fragrance details</translation></message>
    <message><source>access.screen.pyramid_view</source><translation>Fragrance notes</translation></message>
    <message><source>access.screen.not_stocked_view</source><translation>Not in stock</translation></message>
    <message><source>access.screen.wheel_view</source><translation>Fragrance wheel</translation></message>
    <message><source>access.screen.style_view</source><translation>Styles</translation></message>
    <message><source>access.screen.style_fragrances_view</source><translation>Style fragrances</translation></message>
    <message><source>access.items</source><translation>%@ items</translation></message>
    <message><source>access.keyboard</source><translation>Keyboard, select to enter its keys</translation></message>
    <message><source>access.list.resultsTableView</source><translation>Search results</translation></message>
    <message><source>access.list.fragrancesCollectionView</source><translation>Fragrances</translation></message>
    <message><source>access.list.collectionView</source><translation>Styles</translation></message>
    <message><source>access.list.pyramidTableView</source><translation>Notes</translation></message>
    <message><source>access.mail_recipient</source><translation>Your e-mail address</translation></message>
    <message><source>access.clear_text</source><translation>Clear text</translation></message>
    <message><source>access.key_space</source><translation>space</translation></message>
    <message><source>access.key_backspace</source><translation>delete</translation></message>
    <message><source>access.key_hide</source><translation>hide keyboard</translation></message>
    <message><source>access.key_amp</source><translation>ampersand</translation></message>
    <message><source>access.key_apos</source><translation>apostrophe</translation></message>
    <message><source>access.key_hyphen</source><translation>hyphen</translation></message>
    <message><source>access.key_period</source><translation>full stop</translation></message>
    <message><source>access.key_at</source><translation>at sign</translation></message>
    <message><source>access.key_lowbar</source><translation>underscore</translation></message>
</context>
</TS>
