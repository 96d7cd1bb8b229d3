// ModifyField on the window object that MForm hands out, called by a client
// on a session bus of the test's own. The window runs in this process
// (offscreen) so that the test can work the editor; the client serves the
// label whose Caption the editor edits. The call returns at once: the editor
// must not hold the window thread, nor the client, while it is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QPushButton>

#include "automation/bus_server.h"
#include "window/form_automation.h"
#include "dialogs/vyk_elect_const.h"
#include "controls/vyk_get_number.h"
#include "tests/support/main_window.h"
#include "tests/automation/bus_test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/loaded_window.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

// A label of the client: its text is the property Caption.
class ClientLabel : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "Vyk_Test.Label")
  Q_PROPERTY(QString Caption READ caption WRITE setCaption)
 public:
  explicit ClientLabel(QString text) : caption_(std::move(text)) {}
  QString caption() const { return caption_; }
  void setCaption(const QString& text) { caption_ = text; }

 private:
  QString caption_;
};

class ModifyFieldOnTheBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-run-session did not start";
    form = vyk::test::loadedWindow();
    QString error;
    server = serveNimbrel(bus.connect(QStringLiteral("program")), [this] { return form.get(); }, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    client = bus.connect(QStringLiteral("client"));
    ASSERT_TRUE(client.registerObject(QStringLiteral("/Label1"), &label, QDBusConnection::ExportAllProperties));
  }
  void TearDown() override {
    client.unregisterObject(QStringLiteral("/Label1"));
    delete server;
    form.reset();
  }

  // Calls ModifyField(label) on /Nimbrel/MForm without blocking this thread,
  // which also serves the program and the label, and waits for the answer.
  QDBusMessage modifyField(const QString& labelPath) {
    QDBusMessage m = QDBusMessage::createMethodCall(kNimbrelBus, QStringLiteral("/Nimbrel/MForm"),
                                                    QString::fromLatin1(kFormInterface), QStringLiteral("ModifyField"));
    m.setArguments({QVariant::fromValue(QDBusObjectPath(labelPath))});
    QDBusPendingCall call = client.asyncCall(m);
    // Guard against a hang only: the call answers before the editor closes.
    EXPECT_TRUE(waitUntil([&] { return call.isFinished(); }, 30000)) << "ModifyField did not answer";
    return call.reply();
  }
  // The editor that the window shows (null until it shows).
  static vyk::VykElectConst* openEditor() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* editor = qobject_cast<vyk::VykElectConst*>(w); editor && editor->isVisible()) return editor;
    return nullptr;
  }
  static vyk::VykElectConst* waitForEditor() {
    vyk::VykElectConst* editor = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (editor = openEditor()) != nullptr; }, 30000)) << "no editor shown";
    return editor;
  }

  SessionBus bus;
  std::unique_ptr<vyk::VykNimbrelForm> form;
  BusClassServer* server = nullptr;
  QDBusConnection client{QString()};
  ClientLabel label{QStringLiteral("2.54")};
};

}  // namespace

TEST_F(ModifyFieldOnTheBus, TheEditorOpensOnTheClientsLabelAndOkChangesItsCaption) {
  const QDBusMessage reply = modifyField(QStringLiteral("/Label1"));
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
  vyk::VykElectConst* editor = waitForEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->NewValue->Text(), QStringLiteral("2.54"));
  EXPECT_EQ(label.caption(), QStringLiteral("2.54"));  // nothing written before OK

  editor->NewValue->setText(QStringLiteral("2.60"));
  editor->ButtOK->click();
  EXPECT_TRUE(waitUntil([&] { return label.caption() == QStringLiteral("2.60"); }, 30000))
      << "the label reads " << qPrintable(label.caption());
}

TEST_F(ModifyFieldOnTheBus, NoLabelOrAnEditorOpenAlreadyIsRefusedAndCancelWritesNothing) {
  const QDBusMessage nothing = modifyField(QStringLiteral("/"));
  ASSERT_EQ(nothing.type(), QDBusMessage::ErrorMessage);
  EXPECT_TRUE(nothing.errorMessage().startsWith(QStringLiteral("0x800A005B"))) << qPrintable(nothing.errorMessage());

  ASSERT_EQ(modifyField(QStringLiteral("/Label1")).type(), QDBusMessage::ReplyMessage);
  vyk::VykElectConst* editor = waitForEditor();
  ASSERT_TRUE(editor);
  const QDBusMessage second = modifyField(QStringLiteral("/Label1"));
  ASSERT_EQ(second.type(), QDBusMessage::ErrorMessage);
  EXPECT_TRUE(second.errorMessage().startsWith(QStringLiteral("0x800A0005"))) << qPrintable(second.errorMessage());

  editor->NewValue->setText(QStringLiteral("9.99"));
  editor->ButtCancel->click();
  ASSERT_TRUE(waitUntil([] { return openEditor() == nullptr; })) << "the editor did not close";
  // Opened again, the editor reads the label anew: Cancel wrote nothing
  // (a write would have reached the label before this read).
  ASSERT_EQ(modifyField(QStringLiteral("/Label1")).type(), QDBusMessage::ReplyMessage);
  editor = waitForEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->NewValue->Text(), QStringLiteral("2.54"));
  EXPECT_EQ(label.caption(), QStringLiteral("2.54"));
}

#include "bus_modify_field_integration_test.moc"
