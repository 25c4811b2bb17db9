// The business onboarding: the two steps, what finishing and skipping write and in which order,
// the logo upload, and the logo object's extension.

#include <memory>

#include "shell_screen_fixture.h"
#include "signin/business_onboarding_screen.h"

namespace {

using ostrel::BusinessOnboardingScreen;

// Drives the onboarding screen over the embedded backend and judges it by what is left behind: the
// stored profile and company documents, the recorded messages and uploads, and the number of
// completed signals. SetUp seeds a signed-in owner, so a test only has to fill inputs and press
// buttons through the screen's methods. The run... variants return a task to await; the backend
// hooks and the scripted picker fail or hold a call, which makes error paths and half-done states
// reachable. The extension cases at the end need neither backend nor screen.
class OnboardingTest : public shelltest::ShellScreenFixture {
protected:
    void SetUp() override {
        // Signing in comes first because the uid it returns is part of both document paths. The
        // company id equals the uid here, so tests reach either document through owner.
        owner = signIn("owner@shop.com");
        put("users/" + owner, cloud::Map{{"email", "owner@shop.com"},
                                         {"companyId", owner},
                                         {"role", "owner"},
                                         {"businessOnboardingStatus", "not_started"},
                                         {"name", "Ada Obi"},
                                         {"phone", "0803"}});
        put("companies/" + owner,
            cloud::Map{{"companyName", ""}, {"ownerId", owner}, {"ownerEmail", "owner@shop.com"}});
        screen = makeScreen();
    }

    std::unique_ptr<BusinessOnboardingScreen> makeScreen() {
        auto s = std::make_unique<BusinessOnboardingScreen>(services());
        // The connection belongs to the screen: once a test resets the screen, nothing can raise
        // completions any more.
        QObject::connect(s.get(), &BusinessOnboardingScreen::completed, [this] { ++completions; });
        return s;
    }

    // Reads the stored document anew on each call. A missing or non-string field comes back as
    // "<not text: ...>", so the comparison fails with the value printed.
    std::string status() { return text("users/" + owner, "businessOnboardingStatus"); }

    // The bytes are filler, not a decodable picture; the tests depend on their number, the name
    // and the MIME type.
    static picker::PickedImage image(qint64 size, std::string name, std::string mime) {
        return picker::PickedImage{QByteArray(size, 'x'), std::move(name), std::move(mime)};
    }

    std::string owner;
    std::unique_ptr<BusinessOnboardingScreen> screen;
    int completions = 0;
};

TEST_F(OnboardingTest, ContinueWithEmptyInputsThenFinishStoresEmptyDetails) {
    // Clears whatever SetUp added to the counts, so the zero below speaks for the CONTINUE press
    // alone.
    hooks().resetCounts();
    testsupport::await(screen->runNextStep());
    EXPECT_EQ(screen->currentStep(), 1);
    EXPECT_EQ(hooks().callCount("commit"), 0) << "CONTINUE saves nothing";

    testsupport::await(screen->runNextStep());
    // Comparing the whole map proves three things at once: empty inputs are written as empty
    // strings, the seeded ownerId and ownerEmail survive the save, and no further field such as
    // logoUrl appears.
    EXPECT_EQ(read("companies/" + owner), (cloud::Map{{"companyName", ""},
                                                      {"ownerId", owner},
                                                      {"ownerEmail", "owner@shop.com"},
                                                      {"name", ""},
                                                      {"businessType", ""},
                                                      {"country", ""},
                                                      {"state", ""},
                                                      {"city", ""},
                                                      {"address", ""}}));
    EXPECT_EQ(status(), "completed");
    // The name and phone typed at registration stay.
    EXPECT_EQ(text("users/" + owner, "name"), "Ada Obi");
    EXPECT_EQ(text("users/" + owner, "phone"), "0803");
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(messages->empty());
}

TEST_F(OnboardingTest, FinishStoresTheDetailsTrimmed) {
    screen->setBusinessName("  Ada Stores ");
    screen->setBusinessType(" Retail");
    screen->setCountry("Nigeria ");
    screen->setState(" Lagos ");
    screen->setCity(" Ikeja");
    // Only the ends are trimmed. The line break and the space after it lie inside the text and
    // must still be there in the expected value.
    screen->setBusinessAddress(" 12 Allen Avenue\n Ikeja ");
    // The first press only moves to step 1, so there is nothing to wait for. The second one saves
    // and has to be awaited before the documents are read.
    screen->nextStep();
    testsupport::await(screen->runNextStep());
    cloud::Map company = read("companies/" + owner);
    // The one business name is stored under both name and companyName; the two must stay equal.
    EXPECT_EQ(company.get("name"), cloud::Value("Ada Stores"));
    EXPECT_EQ(company.get("companyName"), cloud::Value("Ada Stores"));
    EXPECT_EQ(company.get("businessType"), cloud::Value("Retail"));
    EXPECT_EQ(company.get("country"), cloud::Value("Nigeria"));
    EXPECT_EQ(company.get("state"), cloud::Value("Lagos"));
    EXPECT_EQ(company.get("city"), cloud::Value("Ikeja"));
    EXPECT_EQ(company.get("address"), cloud::Value("12 Allen Avenue\n Ikeja"));
    EXPECT_EQ(completions, 1);
}

TEST_F(OnboardingTest, TheCompanyIsWrittenBeforeTheProfileIsMarkedCompleted) {
    screen->setBusinessName("Ada Stores");
    screen->nextStep();
    // The "users/" prefix lets the company commit through and fails the profile commit, once. Were
    // the profile written first, the company would still lack its name here. Because the failure
    // is used up, the second FINISH below succeeds.
    hooks().failNext("commit", cloud::Exception("unavailable", "The service is unavailable."), 1,
                     "users/");
    testsupport::await(screen->runNextStep());
    EXPECT_EQ(text("companies/" + owner, "name"), "Ada Stores");
    EXPECT_EQ(status(), "not_started");
    EXPECT_EQ(*messages, std::vector<std::string>{
                             "Unable to save business setup: [unavailable] The service is "
                             "unavailable."});
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(screen->currentStep(), 1);
    // FINISH again saves again.
    testsupport::await(screen->runNextStep());
    EXPECT_EQ(status(), "completed");
    EXPECT_EQ(completions, 1);
}

TEST_F(OnboardingTest, AProfileWithoutCompanyCannotFinish) {
    // This replaces the seeded profile, so companyId is gone while the account stays signed in.
    put("users/" + owner,
        cloud::Map{{"role", "owner"}, {"businessOnboardingStatus", "not_started"}});
    screen->nextStep();
    testsupport::await(screen->runNextStep());
    // A plain error is shown with the prefix "Exception: ", whereas a cloud::Exception is shown as
    // "[code] text", as in the failed commit above.
    EXPECT_EQ(*messages, std::vector<std::string>{
                             "Unable to save business setup: Exception: Company ID is missing "
                             "from the registered user account."});
    EXPECT_EQ(status(), "not_started");
    EXPECT_EQ(completions, 0);
}

TEST_F(OnboardingTest, FinishWithoutAnAccountDoesNothing) {
    screen->nextStep();
    // Signing out after the move to step 1 makes the next press a FINISH; on step 0 it would only
    // advance and prove nothing.
    signOut();
    hooks().resetCounts();
    testsupport::await(screen->runNextStep());
    // The sum is zero only if both counts are, so neither a read nor a write was tried.
    EXPECT_EQ(hooks().callCount("commit") + hooks().callCount("get"), 0);
    EXPECT_TRUE(messages->empty());
    EXPECT_EQ(completions, 0);
}

TEST_F(OnboardingTest, BackKeepsTheInputs) {
    screen->setBusinessName("Ada Stores");
    screen->previousStep();  // on step 0: nothing
    EXPECT_EQ(screen->currentStep(), 0);
    screen->nextStep();
    screen->previousStep();
    EXPECT_EQ(screen->currentStep(), 0);
    EXPECT_EQ(screen->businessName(), "Ada Stores");
}

TEST_F(OnboardingTest, SkipMarksTheSetupSkippedAndCompletes) {
    // A name is typed so that the check on the company document can show that skipping discards
    // the inputs.
    screen->setBusinessName("Not saved");
    testsupport::await(screen->runSkipForNow());
    EXPECT_EQ(status(), "skipped");
    // The seeded company has companyName but no name, so the key could only have come from a save.
    EXPECT_FALSE(read("companies/" + owner).contains("name"));
    EXPECT_EQ(completions, 1);
}

TEST_F(OnboardingTest, AFailedSkipStaysOnTheStep) {
    screen->nextStep();
    // Without a path prefix the failure hits the next commit, whichever document it is for.
    hooks().failNext("commit", cloud::Exception("permission-denied", "Not allowed."));
    testsupport::await(screen->runSkipForNow());
    EXPECT_EQ(*messages, std::vector<std::string>{
                             "Unable to skip business setup: [permission-denied] Not allowed."});
    EXPECT_EQ(screen->currentStep(), 1);
    EXPECT_EQ(completions, 0);
}

TEST_F(OnboardingTest, SkipWithoutAnAccountCompletesAtOnce) {
    signOut();
    hooks().resetCounts();
    // The task is not awaited: completed has to be emitted before skipForNow returns, since the
    // count is checked right after it.
    screen->skipForNow();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(hooks().callCount("commit"), 0);
}

TEST_F(OnboardingTest, ClosedWhileFinishingTheSaveGoesOnQuietly) {
    screen->nextStep();
    // Holds the save at its first write, the company, with the profile write still to come.
    auto deferred = hooks().deferNext("commit", "companies/");
    auto task = screen->runNextStep();
    // The screen may be destroyed only once the commit is held; any earlier and the test would not
    // be about closing in the middle of a save.
    ASSERT_TRUE(testsupport::waitUntil([&] { return deferred.reached(); }));
    // From here the rest of the task runs without its screen. It must still write the profile,
    // while completed can no longer be emitted.
    screen.reset();
    deferred.release();
    testsupport::await(std::move(task));
    EXPECT_EQ(status(), "completed");
    EXPECT_EQ(completions, 0);
}

// The logo.

TEST_F(OnboardingTest, ALogoIsUploadedAndItsUrlStored) {
    screen->nextStep();
    EXPECT_EQ(screen->logoButtonText(), "Choose Logo");
    // A backslash path with an upper-case extension: the object name keeps "PNG" as typed and
    // takes nothing else from the path.
    picker->enqueueImage(image(1000, "C:\\Users\\ada\\Pictures\\shop.PNG", "image/png"));
    // Holding the upload is what makes the in-between state visible to the checks below.
    auto deferred = hooks().deferNext("storage.put");
    auto task = screen->runPickBusinessLogo();
    ASSERT_TRUE(testsupport::waitUntil([&] { return deferred.reached(); }));
    // While it uploads the preview already shows the chosen image.
    EXPECT_TRUE(screen->uploading());
    EXPECT_TRUE(screen->hasChosenLogo());
    // The preview is built from the picked bytes as a data URL, so it does not wait for a download
    // URL.
    EXPECT_TRUE(screen->logoSource().startsWith("data:image/png;base64,"));
    EXPECT_EQ(screen->logoButtonText(), "Uploading...");
    EXPECT_EQ(screen->logoStatusText(), "Uploading logo...");
    deferred.release();
    testsupport::await(std::move(task));

    const std::string path = "companies/" + owner + "/branding/business_logo.PNG";
    // Asserted because uploads[0] is read next. RecordingStorage notes an upload before forwarding
    // it, so this counts attempts, not successes.
    ASSERT_EQ(storage->uploads.size(), 1u);
    EXPECT_EQ(storage->uploads[0].path, path);
    EXPECT_EQ(storage->uploads[0].size, 1000);
    EXPECT_EQ(storage->uploads[0].contentType, "image/png");
    // The expected URL is asked from the embedded storage for the same path, so the test relies on
    // that path giving the same URL each time.
    const std::string url =
        testsupport::await(cloud::Storage(backend->services().storage).ref(path).getDownloadURL());
    EXPECT_EQ(text("companies/" + owner, "logoUrl"), url);
    EXPECT_EQ(screen->uploadedLogoUrl().toStdString(), url);
    EXPECT_FALSE(screen->uploading());
    EXPECT_EQ(screen->logoButtonText(), "Change Logo");
    EXPECT_EQ(screen->logoStatusText(),
              "Add your business logo for invoices, reports and documents.");
    EXPECT_EQ(*messages, std::vector<std::string>{"Business logo saved successfully."});
    ASSERT_EQ(picker->pickCount(), 1);
    // Scaling and quality are requested from the picker. The upload above has the 1000 bytes that
    // were queued, so the screen sends on what it gets.
    EXPECT_EQ(picker->requests()[0].imageQuality, 85);
    EXPECT_EQ(picker->requests()[0].maxWidth, 1600);
    EXPECT_EQ(picker->requests()[0].maxHeight, 1600);
}

TEST_F(OnboardingTest, ALogoOfUnknownTypeIsStoredAsJpeg) {
    // The only dot is in the folder name and the MIME type is empty, so the extension falls back
    // to jpg and the content type to image/jpeg.
    picker->enqueueImage(image(10, "/home/ada/logos.v2/logo", ""));
    testsupport::await(screen->runPickBusinessLogo());
    ASSERT_EQ(storage->uploads.size(), 1u);
    EXPECT_EQ(storage->uploads[0].path, "companies/" + owner + "/branding/business_logo.jpg");
    EXPECT_EQ(storage->uploads[0].contentType, "image/jpeg");
}

struct SizeCase {
    const char* name;
    qint64 size;
    bool accepted;
};

// OnboardingTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class LogoSizeTest : public OnboardingTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LogoSizeTest, FiveMegabytesIsTooLarge) {
    picker->enqueueImage(image(GetParam().size, "logo.png", "image/png"));
    testsupport::await(screen->runPickBusinessLogo());
    // A rejected image is neither uploaded nor kept as the preview.
    EXPECT_EQ(storage->uploads.size(), GetParam().accepted ? 1u : 0u);
    EXPECT_EQ(screen->hasChosenLogo(), GetParam().accepted);
    EXPECT_EQ(*messages,
              std::vector<std::string>{GetParam().accepted ? "Business logo saved successfully."
                                                           : "Logo must be smaller than 5 MB."});
}

// The limit is 5 * 1024 * 1024 = 5242880 bytes and is exclusive: 5242879 passes, 5242880 is
// refused. The lambda turns the case name into the test name, so it may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LogoSizeTest,
                         ::testing::Values(SizeCase{"oneByteLess", 5242879, true},
                                           SizeCase{"exactlyFiveMegabytes", 5242880, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnboardingTest, CancellingThePickerChangesNothing) {
    // Closing the picker without a choice is not an error, so no message is expected either.
    picker->enqueueCancel();
    testsupport::await(screen->runPickBusinessLogo());
    EXPECT_TRUE(messages->empty());
    EXPECT_TRUE(storage->uploads.empty());
    EXPECT_FALSE(screen->hasChosenLogo());
    EXPECT_EQ(screen->logoButtonText(), "Choose Logo");
}

TEST_F(OnboardingTest, AFailedUploadKeepsThePreview) {
    picker->enqueueImage(image(100, "logo.png", "image/png"));
    hooks().failNext("storage.put", cloud::Exception("unavailable", "No connection."));
    testsupport::await(screen->runPickBusinessLogo());
    EXPECT_EQ(*messages, std::vector<std::string>{
                             "Unable to save business logo: [unavailable] No connection."});
    EXPECT_FALSE(screen->uploading());
    // The chosen image stays on screen although nothing was stored, which is why the button offers
    // a change while logoUrl is still absent.
    EXPECT_TRUE(screen->hasChosenLogo());
    EXPECT_EQ(screen->logoButtonText(), "Change Logo");
    EXPECT_FALSE(read("companies/" + owner).contains("logoUrl"));
}

TEST_F(OnboardingTest, APickerFailureIsShown) {
    picker->enqueueError("The file could not be read.");
    testsupport::await(screen->runPickBusinessLogo());
    EXPECT_EQ(*messages, std::vector<std::string>{
                             "Unable to save business logo: The file could not be read."});
}

TEST_F(OnboardingTest, WithoutACompanyThePickerIsNotOpened) {
    // The profile now has no companyId. That has to be noticed before the picker opens, so the
    // user does not choose an image in vain.
    put("users/" + owner, cloud::Map{{"role", "owner"}});
    testsupport::await(screen->runPickBusinessLogo());
    EXPECT_EQ(*messages, std::vector<std::string>{"Your company information could not be found."});
    EXPECT_EQ(picker->pickCount(), 0);
}

TEST_F(OnboardingTest, PressesWhileUploadingAreIgnored) {
    picker->enqueueImage(image(100, "a.png", "image/png"));
    // The second image is there for a press that should not get it: if the picker did open again,
    // pickCount and the uploads would both rise to 2.
    picker->enqueueImage(image(100, "b.gif", "image/gif"));
    auto deferred = hooks().deferNext("storage.put");
    auto first = screen->runPickBusinessLogo();
    ASSERT_TRUE(testsupport::waitUntil([&] { return deferred.reached(); }));
    // Awaited while the first upload is still held, so the ignored press has to finish by itself.
    testsupport::await(screen->runPickBusinessLogo());
    EXPECT_EQ(picker->pickCount(), 1);
    deferred.release();
    testsupport::await(std::move(first));
    EXPECT_EQ(storage->uploads.size(), 1u);
}

TEST_F(OnboardingTest, ClosedWhileThePickerIsOpenTheLogoIsStillSaved) {
    picker->enqueueImage(image(100, "logo.png", "image/png"));
    picker->hold();
    auto task = screen->runPickBusinessLogo();
    // An open count of 1 shows that the task is waiting on the picker, the moment at which the
    // screen is to go.
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker->openCount() == 1; }));
    screen.reset();
    picker->release();
    testsupport::await(std::move(task));
    EXPECT_EQ(storage->uploads.size(), 1u);
    EXPECT_FALSE(text("companies/" + owner, "logoUrl").empty());
    // The logo is saved as usual, but the success message is left out once the screen is gone.
    EXPECT_TRUE(messages->empty());
}

struct ExtensionCase {
    const char* fileName;
    const char* extension;
};

// logoExtension is static and works on the name alone, so these cases skip the fixture and its
// backend.
class LogoExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(LogoExtensionTest, TakenFromTheBaseName) {
    EXPECT_EQ(BusinessOnboardingScreen::logoExtension(GetParam().fileName), GetParam().extension)
        << GetParam().fileName;
}

// Both slash kinds end a folder, then the text after the last dot counts:
// "C:/mixed\sep.d/logo.webp" leaves "logo.webp" and gives "webp". Case is kept. An empty
// extension, a space, a "?" or a non-ASCII letter gives "jpg", and so does length: five characters
// pass in "a1b2c", seven fail in "toolong".
INSTANTIATE_TEST_SUITE_P(
    Cases, LogoExtensionTest,
    ::testing::Values(ExtensionCase{"logo.png", "png"}, ExtensionCase{"logo.PNG", "PNG"},
                      ExtensionCase{"C:\\Users\\ada\\shop.jpeg", "jpeg"},
                      ExtensionCase{"/home/ada/pictures.v2/logo", "jpg"},
                      ExtensionCase{"C:\\pics.d\\logo", "jpg"},
                      ExtensionCase{"C:/mixed\\sep.d/logo.webp", "webp"},
                      ExtensionCase{"archive.tar.gz", "gz"}, ExtensionCase{"logo.", "jpg"},
                      ExtensionCase{"logo.a1b2c", "a1b2c"}, ExtensionCase{"logo.toolong", "jpg"},
                      ExtensionCase{"logo.jp g", "jpg"}, ExtensionCase{"logo.p?g", "jpg"},
                      ExtensionCase{"logo.\xC3\xBC", "jpg"}, ExtensionCase{".png", "png"},
                      ExtensionCase{"logo", "jpg"}, ExtensionCase{"", "jpg"},
                      ExtensionCase{"dir/", "jpg"}));

}  // namespace
