// The program's start rules, run as real processes: one plain window per user, a start at
// logon that stays in the tray, and further windows started with a place.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

#include "platform/special_folders.h"
#include "storage/ezio.h"

class SingleWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void PlainStartWakesTheRunningWindowAndEnds();
  void StartAtLogonHoldsTheWindowForLaterStarts();
  void StartWithAPlaceOpensAFurtherWindow();

 private:
  // Starts the program with `arguments`, in this test's own program and runtime folders.
  std::unique_ptr<QProcess> Start(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVO_HOME"), home_->path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(KAVOLANE_BINARY), arguments);
    return process;
  }
  // The running holder of the one window leaves its socket in the runtime folder.
  bool Holding() const {
    return std::filesystem::exists(std::filesystem::path(runtime_->path().toStdString()) /
                                   "kavolane-kavolane.sock");
  }
  void Stop(QProcess& process) {
    process.kill();
    process.waitForFinished(5000);
  }

  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> runtime_;
};

void SingleWindowTest::init() {
  home_ = std::make_unique<QTemporaryDir>();
  runtime_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid() && runtime_->isValid());
  // The welcome question was answered before: nothing waits for a person.
  qputenv("KAVO_HOME", home_->path().toUtf8());
  kavo::SilentPrompter prompter;
  kavo::EzIO settings(prompter, kavo::platform::User());
  settings.SetStreamAs({}, kavo::kStreamCreate);
  settings.Record("FirstUse06", "Done");
  QVERIFY(settings.SaveRecords());
}

void SingleWindowTest::cleanup() {
  qunsetenv("KAVO_HOME");
  runtime_.reset();
  home_.reset();
}

void SingleWindowTest::PlainStartWakesTheRunningWindowAndEnds() {
  std::unique_ptr<QProcess> first = Start({});
  QVERIFY(first->waitForStarted(10000));
  QTRY_VERIFY_WITH_TIMEOUT(Holding(), 20000);
  std::unique_ptr<QProcess> second = Start({});
  QVERIFY(second->waitForFinished(20000));
  QCOMPARE(second->exitStatus(), QProcess::NormalExit);
  QCOMPARE(second->exitCode(), 0);
  QCOMPARE(first->state(), QProcess::Running);  // the first one lives on
  Stop(*first);
}

void SingleWindowTest::StartAtLogonHoldsTheWindowForLaterStarts() {
  std::unique_ptr<QProcess> atLogon = Start({QStringLiteral("/Startup")});
  QVERIFY(atLogon->waitForStarted(10000));
  QTRY_VERIFY_WITH_TIMEOUT(Holding(), 20000);
  std::unique_ptr<QProcess> plain = Start({});
  QVERIFY(plain->waitForFinished(20000));
  QCOMPARE(plain->exitCode(), 0);
  QCOMPARE(atLogon->state(), QProcess::Running);
  Stop(*atLogon);
}

void SingleWindowTest::StartWithAPlaceOpensAFurtherWindow() {
  std::unique_ptr<QProcess> first = Start({});
  QVERIFY(first->waitForStarted(10000));
  QTRY_VERIFY_WITH_TIMEOUT(Holding(), 20000);
  std::unique_ptr<QProcess> further = Start({QStringLiteral("My Computer")});
  // A further window keeps running beside the first instead of handing over.
  QVERIFY(!further->waitForFinished(3000));
  QCOMPARE(further->state(), QProcess::Running);
  Stop(*further);
  Stop(*first);
}

QTEST_MAIN(SingleWindowTest)
#include "single_window_test.moc"
